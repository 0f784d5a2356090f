-- Posted stock bills' rows as client SQL names them by their tag: goods rows and the money rows
-- entered on those bills.
CREATE VIEW v_stock AS
SELECT
  -- @columns BillRow
FROM AAAAAAT
UNION ALL
SELECT
  -- @columns BillRow
FROM AAAAAAN WHERE Orientation <> 0 AND BillType IN (SELECT BillType FROM tv_billtype_class WHERE BillGroup = 'STOCK')
