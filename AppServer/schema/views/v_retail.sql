-- The rows of retail bills as client SQL names them by their tag.
CREATE VIEW v_retail AS
SELECT
  -- @columns BillRow
FROM AAAAAAZ
