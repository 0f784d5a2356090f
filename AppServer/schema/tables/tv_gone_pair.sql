-- Reversed bills deleted with their reversal copies, each id beside the other's: a list that had
-- both halves marked sends the delete for each, and the second finds its bill gone with the first.
-- Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_gone_pair (
  BillID    INTEGER NOT NULL PRIMARY KEY,
  PairID    INTEGER NOT NULL DEFAULT 0
);
