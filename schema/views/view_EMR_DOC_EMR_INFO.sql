select I.ZhuYuanNo as 住院号, I.RuYuanCount as 入院次数, I.PeopleName as 姓名, I.Sex as 性别,
       coalesce(nullif(I.ZHAGE, ''), cast(I.NianLing_Sui as varchar(10)) || '岁') as 年龄,
       I.CSNY as 出生日期, I.MinZu as 民族, I.GuoJi as 国籍, I.HunYin as 婚姻, I.ZhiYe as 职业,
       I.DanWei as 工作单位, I.Address as 地址, I.JiGuan as 籍贯, I.PostCode as 邮编,
       I.UnitName as 身份证号, I.YiBaoLeiXing as 医保类型, I.YiBaoBH as 医保号,
       I.TagReciveUnitID as 科室编号, EMR_KB.KSMC as 科室, I.BingQu as 病区, I.ChuangHao as 床号,
       I.BingAnHao as 病案号, I.MenZhenNo as 门诊号, I.RuYuanDate as 入院日期,
       I.RuYuanDate_InputMode as 入院类别, I.RuYuanDate_Str as 入院病情, I.RuYuanZhenDuan as 入院诊断,
       I.ChuYuanDate as 出院日期, I.ChuYuanZhenDuan as 出院诊断,
       I.ZhuZhiYiShengUid as 主治医生编号, I.ZhuZhiYiShengName as 主治医生,
       I.LianXiRenXingMing as 联系人, I.GuanXi as 联系人关系, I.LianXiRenDianHua as 联系人电话,
       I.LianXiRenZhuZhi as 联系人地址, I.PeopleEmrState as 在院状态, I.Barcode as 条码
from EMR_DOC_EMR_INFO I
left join EMR_KB on I.TagReciveUnitID = EMR_KB.BH
