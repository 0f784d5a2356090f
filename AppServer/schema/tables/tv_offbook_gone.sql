-- Off-book rows the tool store deleted after the books were opened while they held an opening
-- (tv_offbook_opening) row: a deleted row stays deleted, so opening the books again after going
-- back to the opening, or a rebuild, does not copy that opening into AAAAAEQ. A year end, whose
-- new opening is the rows as they stand, empties it. Written only by the server's tool methods.
CREATE TABLE IF NOT EXISTS tv_offbook_gone (
  -- @columns OffBookKey
  PRIMARY KEY (CompanyID, ClientID, WareID, StockType, BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO)
);
