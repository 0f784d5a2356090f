-- The money rows entered on posted bills, as client SQL names them by their tag.
CREATE VIEW v_acc AS
SELECT
  -- @columns BillRow
FROM AAAAAAN WHERE Orientation <> 0
