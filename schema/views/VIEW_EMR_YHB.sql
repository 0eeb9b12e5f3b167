select EMR_YHB.GZKH as 工作卡号, EMR_YHB.XM as 姓名, EMR_YHB.XB as 性别, EMR_YHB.CSNY as 出生年月,
       EMR_KB.KSMC as 科室名称, EMR_YHB.KBBH as 科室编号, EMR_ZW.MC as 职位, EMR_ZC.MC as 职称,
       EMR_YHB.LXDH as 联系电话, EMR_YHB.zz as 住址, EMR_KB.BQMC as 病区名称, EMR_YHB.MM as 密码,
       EMR_YHB.YHLB as 用户类别,
       case when EMR_YHB.zt <> 0 then '启用' else '禁用' end as 状态,
       Emr_Powergroup.groupname as 权限组
from EMR_YHB
left join EMR_KB on EMR_YHB.KBBH = EMR_KB.BH
left join EMR_ZW on EMR_YHB.ZWBH = EMR_ZW.BH
left join EMR_ZC on EMR_YHB.ZCBH = EMR_ZC.BH
left join Emr_Powergroup on Emr_Powergroup.groupid = EMR_YHB.powergroupid
