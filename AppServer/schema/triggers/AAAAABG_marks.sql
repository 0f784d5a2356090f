-- Every bill the store writes carries the reversal marks as 'F' until a reversal sets them: the
-- client's lists filter on OldAbolish = 'F' and draw 'T' red, so a blank mark would hide the bill.
CREATE TRIGGER IF NOT EXISTS AAAAABG_marks AFTER INSERT ON AAAAABG
WHEN NEW.OldAbolish NOT IN ('T', 'F') OR NEW.Abolish NOT IN ('T', 'F')
BEGIN
  UPDATE AAAAABG SET OldAbolish = CASE WHEN NEW.Abolish = 'T' OR OldAbolish = 'T' THEN 'T' ELSE 'F' END,
                     Abolish = CASE WHEN Abolish = 'T' THEN 'T' ELSE 'F' END
  WHERE BillID = NEW.BillID;
END;
CREATE TRIGGER IF NOT EXISTS AAAAABJ_marks AFTER INSERT ON AAAAABJ
WHEN NEW.OldAbolish NOT IN ('T', 'F') OR NEW.Abolish NOT IN ('T', 'F')
BEGIN
  UPDATE AAAAABJ SET OldAbolish = CASE WHEN OldAbolish = 'T' THEN 'T' ELSE 'F' END,
                     Abolish = CASE WHEN Abolish = 'T' THEN 'T' ELSE 'F' END
  WHERE BillID = NEW.BillID;
END;
