-- A bill's pictures go when the bill goes (a deleted draft, a cleared order, a draft stored anew).
CREATE TRIGGER IF NOT EXISTS tv_bill_picture_bill_gone AFTER DELETE ON AAAAABG
BEGIN
  DELETE FROM tv_bill_picture WHERE BillID = OLD.BillID AND BillType = OLD.BillType;
END;
CREATE TRIGGER IF NOT EXISTS tv_bill_picture_order_gone AFTER DELETE ON AAAAABJ
BEGIN
  DELETE FROM tv_bill_picture WHERE BillID = OLD.BillID AND BillType = OLD.BillType;
END;
