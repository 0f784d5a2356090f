-- Time-limited promotions. Kind 'P' a price (SalePrice, RetailPrice, Discount), 'G' buy
-- BuyQuantity get GiftQuantity, 'S' spend SpendSumTo get BackSumTo back. An empty StoreID,
-- WareID or ClientID applies to all; the latest matching line wins.
CREATE TABLE IF NOT EXISTS tv_promotion (
  PromotionID  INTEGER PRIMARY KEY,
  Kind         TEXT NOT NULL DEFAULT 'P' COLLATE TSQL,
  StoreID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BeginDate    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  EndDate      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SalePrice    REAL NOT NULL DEFAULT 0,
  RetailPrice  REAL NOT NULL DEFAULT 0,
  Discount     REAL NOT NULL DEFAULT 0,
  BuyQuantity  REAL NOT NULL DEFAULT 0,
  GiftQuantity REAL NOT NULL DEFAULT 0,
  SpendSumTo   REAL NOT NULL DEFAULT 0,
  BackSumTo    REAL NOT NULL DEFAULT 0,
  Line         TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
