-- Every change of a lot's quantity, value or pool moves its pool's running totals (tv_cost_pool)
-- in the same statement, whoever makes it. A value in whole cents counts as those cents; any
-- other value counts as an odd lot, and the pool's cost is then summed from its lots.
CREATE TRIGGER IF NOT EXISTS tv_cost_pool_insert AFTER INSERT ON AAAAAEY
BEGIN
  INSERT INTO tv_cost_pool (CompanyID, WareID, StockID, StockType, Quantity, Cents, OddLots)
  VALUES (NEW.CompanyID, NEW.WareID, NEW.StockID, NEW.StockType, NEW.Quantity, CAST(round(NEW.SumTo * 100) AS INTEGER),
          abs(NEW.SumTo * 100 - round(NEW.SumTo * 100)) > 1e-6)
  ON CONFLICT (CompanyID, WareID, StockID, StockType) DO UPDATE SET Quantity = Quantity + excluded.Quantity,
    Cents = Cents + excluded.Cents, OddLots = OddLots + excluded.OddLots;
END;
CREATE TRIGGER IF NOT EXISTS tv_cost_pool_delete AFTER DELETE ON AAAAAEY
BEGIN
  UPDATE tv_cost_pool SET Quantity = Quantity - OLD.Quantity, Cents = Cents - CAST(round(OLD.SumTo * 100) AS INTEGER),
    OddLots = OddLots - (abs(OLD.SumTo * 100 - round(OLD.SumTo * 100)) > 1e-6)
  WHERE CompanyID = OLD.CompanyID AND WareID = OLD.WareID AND StockID = OLD.StockID AND StockType = OLD.StockType;
END;
-- A lot that stays in its pool moves the totals by its change alone.
CREATE TRIGGER IF NOT EXISTS tv_cost_pool_update AFTER UPDATE OF Quantity, SumTo ON AAAAAEY
WHEN NEW.CompanyID IS OLD.CompanyID AND NEW.WareID IS OLD.WareID AND NEW.StockID IS OLD.StockID AND NEW.StockType IS OLD.StockType
BEGIN
  UPDATE tv_cost_pool SET Quantity = Quantity + NEW.Quantity - OLD.Quantity,
    Cents = Cents + CAST(round(NEW.SumTo * 100) AS INTEGER) - CAST(round(OLD.SumTo * 100) AS INTEGER),
    OddLots = OddLots + (abs(NEW.SumTo * 100 - round(NEW.SumTo * 100)) > 1e-6) - (abs(OLD.SumTo * 100 - round(OLD.SumTo * 100)) > 1e-6)
  WHERE CompanyID = NEW.CompanyID AND WareID = NEW.WareID AND StockID = NEW.StockID AND StockType = NEW.StockType;
END;
-- A lot moved to another pool leaves the one and joins the other.
CREATE TRIGGER IF NOT EXISTS tv_cost_pool_move AFTER UPDATE OF CompanyID, WareID, StockID, StockType ON AAAAAEY
WHEN NOT (NEW.CompanyID IS OLD.CompanyID AND NEW.WareID IS OLD.WareID AND NEW.StockID IS OLD.StockID
          AND NEW.StockType IS OLD.StockType)
BEGIN
  UPDATE tv_cost_pool SET Quantity = Quantity - OLD.Quantity, Cents = Cents - CAST(round(OLD.SumTo * 100) AS INTEGER),
    OddLots = OddLots - (abs(OLD.SumTo * 100 - round(OLD.SumTo * 100)) > 1e-6)
  WHERE CompanyID = OLD.CompanyID AND WareID = OLD.WareID AND StockID = OLD.StockID AND StockType = OLD.StockType;
  INSERT INTO tv_cost_pool (CompanyID, WareID, StockID, StockType, Quantity, Cents, OddLots)
  VALUES (NEW.CompanyID, NEW.WareID, NEW.StockID, NEW.StockType, NEW.Quantity, CAST(round(NEW.SumTo * 100) AS INTEGER),
          abs(NEW.SumTo * 100 - round(NEW.SumTo * 100)) > 1e-6)
  ON CONFLICT (CompanyID, WareID, StockID, StockType) DO UPDATE SET Quantity = Quantity + excluded.Quantity,
    Cents = Cents + excluded.Cents, OddLots = OddLots + excluded.OddLots;
END;
