-- The WeChat Pay key is shared by every client of the account set and kept sealed by the
-- server (SetConfigValue seals it, GetConfigValue opens it for logged-in sessions). A plain
-- value arriving any other way (client SQL, copies) is refused, so it never lies in the clear.
CREATE TRIGGER IF NOT EXISTS AAAAAFH_sealed_insert BEFORE INSERT ON AAAAAFH
WHEN NEW.Name = 'PAY_WeiXinKeyID' COLLATE NOCASE
 AND COALESCE(CAST(NEW.Value AS TEXT), '') <> ''
 AND substr(CAST(NEW.Value AS TEXT), 1, 7) <> 'enc:v1:'
BEGIN
  SELECT RAISE(ABORT, 'PAY_WeiXinKeyID is stored sealed only through SetConfigValue');
END;
CREATE TRIGGER IF NOT EXISTS AAAAAFH_sealed_update BEFORE UPDATE ON AAAAAFH
WHEN NEW.Name = 'PAY_WeiXinKeyID' COLLATE NOCASE
 AND (NEW.Value IS NOT OLD.Value OR NEW.Name IS NOT OLD.Name)
 AND COALESCE(CAST(NEW.Value AS TEXT), '') <> ''
 AND substr(CAST(NEW.Value AS TEXT), 1, 7) <> 'enc:v1:'
BEGIN
  SELECT RAISE(ABORT, 'PAY_WeiXinKeyID is stored sealed only through SetConfigValue');
END;
