-- The ingredient rows of a production template: the ware, its quantity per unit of product, three
-- material figures, three texts and a memo, in row order (ID).
CREATE TABLE IF NOT EXISTS tv_prod_template_row (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  TemplateID    INTEGER NOT NULL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  FigureLength  REAL NOT NULL DEFAULT 0,
  FigureWidth   REAL NOT NULL DEFAULT 0,
  FigureHeight  REAL NOT NULL DEFAULT 0,
  FigureColor   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  FigureCustom1 TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  FigureCustom2 TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo          TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS tv_prod_template_row_Template ON tv_prod_template_row (TemplateID, ID);
