-- The rows of drafts, as client SQL names them by their tag.
CREATE VIEW v_draft AS
SELECT
  -- @columns BillRow
FROM AAAAAAR
