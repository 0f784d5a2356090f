-- The class of each bill type: the form that enters it, the group whose tables hold it, its goods
-- movement and the lots it moves, the partner balance it books, the counter account of the entries
-- posting generates (keys as in common/billtypes). The server writes it from its own table of
-- classes whenever an account set is opened, so every set classifies bill types the way the
-- running build does; nothing else writes it.
CREATE TABLE IF NOT EXISTS tv_billtype_class (
  BillType  INTEGER PRIMARY KEY,
  Form      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BillGroup TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Stock     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Lots      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Side      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Counter   TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
