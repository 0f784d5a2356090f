-- Members of size groups in their column order.
CREATE TABLE IF NOT EXISTS AAAAAEA (
  GroupID     TEXT NOT NULL COLLATE TSQL,
  SizeID      TEXT NOT NULL COLLATE TSQL,
  ColOrder    INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (GroupID, SizeID)
);
