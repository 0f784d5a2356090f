-- The fixed salary items: the base salary, the gross pay and the deduction total (which formulas
-- may name) and the net pay (which they may not).
INSERT INTO AAAAADP (LabelID, ItemName, ComputeFlag, CanModify, UsedFlag, OtherSalary)
SELECT * FROM (SELECT 1, '基本工资', 2, 0, 1, 'BaseSalary' UNION ALL SELECT 2, '应发合计', 2, 0, 1, 'ShouldSalary'
               UNION ALL SELECT 3, '应扣合计', 2, 0, 1, 'ShouldDeduct' UNION ALL SELECT 4, '实发合计', 3, 0, 1, 'ActualSalary')
WHERE NOT EXISTS (SELECT 1 FROM AAAAADP);
