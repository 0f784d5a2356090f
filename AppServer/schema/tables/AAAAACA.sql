-- Members of colour groups in their column order.
CREATE TABLE IF NOT EXISTS AAAAACA (
  GroupID     TEXT NOT NULL COLLATE TSQL,
  ColorID     TEXT NOT NULL COLLATE TSQL,
  ColOrder    INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (GroupID, ColorID)
);
