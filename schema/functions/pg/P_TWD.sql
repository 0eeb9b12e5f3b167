-- The chart rows of one stay, one row per date, in the layout of Emr_TWDMAIN: each
-- measure in its time window (times of day compared as text, both ends included), the
-- whole-day entries, and the ward and bed of any reading of the date. A reading without
-- a date gives a row of its own with nothing in it.
create or replace function P_TWD(ZYH varchar, ZYCS varchar)
returns setof Emr_TWDMAIN
language sql stable
as $body$
with r as (
  select v.RQ,
         case when v.RQ is not null then v.CLMC end as CLMC,
         v.CLSZ, v.QTSM,
         case when v.RQ is not null then v.BQMC end as BQMC,
         case when v.RQ is not null then v.CW end as CW,
         case when v.SJ collate "C" < '05:00:00' then 1
              when v.SJ collate "C" between '05:00:00' and '08:59:59' then 2
              when v.SJ collate "C" between '09:00:00' and '12:59:59' then 3
              when v.SJ collate "C" between '13:00:00' and '16:59:59' then 4
              when v.SJ collate "C" between '17:00:00' and '20:59:59' then 5
              when v.SJ collate "C" between '21:00:00' and '23:59:59' then 6 end as W,
         case when v.SJ collate "C" < '13:00:00' then 1
              when v.SJ collate "C" between '13:00:00' and '23:59:59' then 2 end as H,
         -- a measured value that holds no number counts 0
         case when v.CLSZ is null then null
              when trim(v.CLSZ) ~ '^[-+]?([0-9]+([.][0-9]*)?|[.][0-9]+)$' then cast(trim(v.CLSZ) as double precision)
              else 0 end as N,
         case when trim(v.JLRQSJ) ~ '^[0-9]{4}[-/][0-9]{1,2}[-/][0-9]{1,2}( +[0-9]{1,2}:[0-9]{1,2}(:[0-9]{1,2})?)?$'
              then cast(replace(trim(v.JLRQSJ), '/', '-') as timestamp) end as T
  from VIEW_TWDB v
  where v.ZYH = $1 and v.ZYCS = cast($2 as integer)
)
select cast(row_number() over (order by r.RQ) as integer),
       cast(max(r.BQMC) as varchar(20)),
       cast(max(r.CW) as varchar(20)),
       r.RQ,
       max(r.N) filter (where r.CLMC = '口表' and r.W = 1),
       max(r.N) filter (where r.CLMC = '口表' and r.W = 2),
       max(r.N) filter (where r.CLMC = '口表' and r.W = 3),
       max(r.N) filter (where r.CLMC = '口表' and r.W = 4),
       max(r.N) filter (where r.CLMC = '口表' and r.W = 5),
       max(r.N) filter (where r.CLMC = '口表' and r.W = 6),
       max(r.N) filter (where r.CLMC = '腋表' and r.W = 1),
       max(r.N) filter (where r.CLMC = '腋表' and r.W = 2),
       max(r.N) filter (where r.CLMC = '腋表' and r.W = 3),
       max(r.N) filter (where r.CLMC = '腋表' and r.W = 4),
       max(r.N) filter (where r.CLMC = '腋表' and r.W = 5),
       max(r.N) filter (where r.CLMC = '腋表' and r.W = 6),
       max(r.N) filter (where r.CLMC = '肛表' and r.W = 1),
       max(r.N) filter (where r.CLMC = '肛表' and r.W = 2),
       max(r.N) filter (where r.CLMC = '肛表' and r.W = 3),
       max(r.N) filter (where r.CLMC = '肛表' and r.W = 4),
       max(r.N) filter (where r.CLMC = '肛表' and r.W = 5),
       max(r.N) filter (where r.CLMC = '肛表' and r.W = 6),
       max(r.N) filter (where r.CLMC = '脉搏' and r.W = 1),
       max(r.N) filter (where r.CLMC = '脉搏' and r.W = 2),
       max(r.N) filter (where r.CLMC = '脉搏' and r.W = 3),
       max(r.N) filter (where r.CLMC = '脉搏' and r.W = 4),
       max(r.N) filter (where r.CLMC = '脉搏' and r.W = 5),
       max(r.N) filter (where r.CLMC = '脉搏' and r.W = 6),
       max(r.N) filter (where r.CLMC = '心率' and r.W = 1),
       max(r.N) filter (where r.CLMC = '心率' and r.W = 2),
       max(r.N) filter (where r.CLMC = '心率' and r.W = 3),
       max(r.N) filter (where r.CLMC = '心率' and r.W = 4),
       max(r.N) filter (where r.CLMC = '心率' and r.W = 5),
       max(r.N) filter (where r.CLMC = '心率' and r.W = 6),
       max(r.N) filter (where r.CLMC = '呼吸' and r.W = 1),
       max(r.N) filter (where r.CLMC = '呼吸' and r.W = 2),
       max(r.N) filter (where r.CLMC = '呼吸' and r.W = 3),
       max(r.N) filter (where r.CLMC = '呼吸' and r.W = 4),
       max(r.N) filter (where r.CLMC = '呼吸' and r.W = 5),
       max(r.N) filter (where r.CLMC = '呼吸' and r.W = 6),
       cast(max(r.CLSZ) filter (where r.CLMC = '血压' and r.H = 1) as varchar(7)),
       cast(max(r.CLSZ) filter (where r.CLMC = '血压' and r.H = 2) as varchar(7)),
       max(r.N) filter (where r.CLMC = '总入液量'),
       cast(max(r.CLSZ) filter (where r.CLMC = '排出大便') as varchar(10)),
       max(r.N) filter (where r.CLMC = '排出尿量'),
       max(r.N) filter (where r.CLMC = '排出其他'),
       max(r.N) filter (where r.CLMC = '体重'),
       cast(max(r.CLSZ) filter (where r.CLMC = '皮试') as varchar(20)),
       cast(max(r.CLSZ) filter (where r.CLMC = '其他') as varchar(20)),
       max(r.T) filter (where r.CLMC = '手术'),
       cast(null as timestamp),
       cast(max(r.QTSM) filter (where r.CLMC = '转科') as varchar(50)),
       cast(null as timestamp),
       cast(max(r.QTSM) filter (where r.CLMC = '转床') as varchar(50)),
       cast(null as timestamp),
       cast(max(r.QTSM) filter (where r.CLMC = '分娩') as varchar(50)),
       cast(null as timestamp),
       cast(max(r.QTSM) filter (where r.CLMC = '死亡') as varchar(50)),
       max(r.T) filter (where r.CLMC = '出院')
from r
group by r.RQ
order by r.RQ
$body$
