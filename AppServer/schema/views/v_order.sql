-- The rows of order and template bills, as client SQL names them by their tag.
CREATE VIEW v_order AS
SELECT
  -- @columns BillRow
FROM AAAAAAX
