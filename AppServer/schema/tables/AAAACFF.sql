-- Free uses of wares that a member-card type grants.
CREATE TABLE IF NOT EXISTS AAAACFF (
  CardTypeID INTEGER NOT NULL DEFAULT 0,
  WareID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  FreeCount  INTEGER NOT NULL DEFAULT 0
);
