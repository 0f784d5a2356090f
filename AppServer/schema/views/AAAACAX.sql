-- Posted goods rows of every group in one list: the sale-side, purchase-side and stock rows, each
-- with the columns every bill row table shares (the block line stands for their names).
CREATE VIEW AAAACAX AS
SELECT
  -- @columns BillRow
FROM AAAAABB
UNION ALL
SELECT
  -- @columns BillRow
FROM AAAAAAP
UNION ALL
SELECT
  -- @columns BillRow
FROM AAAAAAT
