-- A ware's UnitRate1 follows the rate of its first further unit, so a bill row can turn an
-- auxiliary quantity into base units from the ware alone.
CREATE TRIGGER IF NOT EXISTS AAAAAFX_unitrate1_insert AFTER INSERT ON AAAAAFX
WHEN NEW.UnitRowNumber = 1
BEGIN
  UPDATE AAAAAFT SET UnitRate1 = NEW.UnitRate WHERE SelfID = NEW.WareID;
END;
CREATE TRIGGER IF NOT EXISTS AAAAAFX_unitrate1_update AFTER UPDATE ON AAAAAFX
WHEN NEW.UnitRowNumber = 1 OR OLD.UnitRowNumber = 1
BEGIN
  UPDATE AAAAAFT SET UnitRate1 = 0 WHERE SelfID = OLD.WareID AND OLD.UnitRowNumber = 1;
  UPDATE AAAAAFT SET UnitRate1 = NEW.UnitRate WHERE SelfID = NEW.WareID AND NEW.UnitRowNumber = 1;
END;
CREATE TRIGGER IF NOT EXISTS AAAAAFX_unitrate1_delete AFTER DELETE ON AAAAAFX
WHEN OLD.UnitRowNumber = 1
BEGIN
  UPDATE AAAAAFT SET UnitRate1 = 0 WHERE SelfID = OLD.WareID;
END;
-- Wares whose units were stored before the column existed take their rate once.
UPDATE AAAAAFT SET UnitRate1 = (SELECT UnitRate FROM AAAAAFX WHERE WareID = AAAAAFT.SelfID AND UnitRowNumber = 1)
WHERE UnitRate1 = 0 AND EXISTS (SELECT 1 FROM AAAAAFX WHERE WareID = AAAAAFT.SelfID AND UnitRowNumber = 1 AND UnitRate <> 0);
