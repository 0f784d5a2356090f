-- The member cards' key (the chip's purse key of every reader) is sealed like the WeChat Pay key:
-- stored only through SetConfigValue, never in the clear.
CREATE TRIGGER IF NOT EXISTS AAAAAFH_sealed_card_insert BEFORE INSERT ON AAAAAFH
WHEN NEW.Name = 'MemberCardKey' COLLATE NOCASE
 AND COALESCE(CAST(NEW.Value AS TEXT), '') <> ''
 AND substr(CAST(NEW.Value AS TEXT), 1, 7) <> 'enc:v1:'
BEGIN
  SELECT RAISE(ABORT, 'MemberCardKey is stored sealed only through SetConfigValue');
END;
CREATE TRIGGER IF NOT EXISTS AAAAAFH_sealed_card_update BEFORE UPDATE ON AAAAAFH
WHEN NEW.Name = 'MemberCardKey' COLLATE NOCASE
 AND (NEW.Value IS NOT OLD.Value OR NEW.Name IS NOT OLD.Name)
 AND COALESCE(CAST(NEW.Value AS TEXT), '') <> ''
 AND substr(CAST(NEW.Value AS TEXT), 1, 7) <> 'enc:v1:'
BEGIN
  SELECT RAISE(ABORT, 'MemberCardKey is stored sealed only through SetConfigValue');
END;
