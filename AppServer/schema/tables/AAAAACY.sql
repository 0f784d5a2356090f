-- Discount bands of a member-card type: an amount from DiscountBegin to DiscountEnd gets
-- DiscountRate percent. The bands of one type do not overlap.
CREATE TABLE IF NOT EXISTS AAAAACY (
  BandID        INTEGER PRIMARY KEY,
  MemberTypeID  INTEGER NOT NULL DEFAULT 0,
  DiscountBegin REAL NOT NULL DEFAULT 0,
  DiscountEnd   REAL NOT NULL DEFAULT 0,
  DiscountRate  INTEGER NOT NULL DEFAULT 100
);
