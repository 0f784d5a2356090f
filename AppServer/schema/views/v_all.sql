-- Every posted bill's rows, as client SQL names them by their tag: the goods rows of every group
-- (AAAACAX) and the money rows entered on the bills.
CREATE VIEW v_all AS
SELECT
  -- @columns BillRow
FROM AAAACAX
UNION ALL
SELECT
  -- @columns BillRow
FROM AAAAAAN WHERE Orientation <> 0
