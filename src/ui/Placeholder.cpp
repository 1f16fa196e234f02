namespace linkbar {}
