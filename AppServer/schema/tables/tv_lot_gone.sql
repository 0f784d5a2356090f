-- The lots that emptied and went (ours), each as it stood: its store, position, supplier, batch
-- texts and its place in the costing order (BuyInputDate, WareOrder). A reversal that gives goods
-- back to such a lot opens it again as it was, so FIFO and LIFO draw it where they drew it
-- before. Written only by the posting engine.
CREATE TABLE IF NOT EXISTS tv_lot_gone (
  -- @columns StockLot
);
