-- Posted purchase-side bills' rows as client SQL names them by their tag: goods rows and the
-- money rows entered on those bills.
CREATE VIEW v_buy AS
SELECT
  -- @columns BillRow
FROM AAAAAAP
UNION ALL
SELECT
  -- @columns BillRow
FROM AAAAAAN WHERE Orientation <> 0 AND BillType IN (SELECT BillType FROM tv_billtype_class WHERE BillGroup = 'BUY')
