-- Company settings: commission bands and user profiles.
--
-- No foreign keys: the screens keep the relations themselves.

-- Commission bands: a range of sold values (both ends inclusive) and the
-- percentage due on it. Bands may overlap or leave gaps; the lookup takes
-- the first row returned by "vlinicial <= V and valorfim >= V".
CREATE TABLE IF NOT EXISTS comissaoparam (
  codcomissao int NOT NULL AUTO_INCREMENT,
  descricao varchar(100),
  vlinicial decimal(15,2),
  valorfim decimal(15,2),
  perccomissao decimal(10,4),
  dtlancamento date,
  codusur int,
  -- the login of the user who created the band (cadusuario.login, 50 wide)
  nomeusur varchar(50),
  PRIMARY KEY (codcomissao),
  KEY idx_comissaoparam_faixa (vlinicial, valorfim)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- User profiles (cadusuario.perfil), kept on the profiles screen opened from
-- the users screen. A profile whose restrito is not 'S' may use every
-- command and act; a restricted one only those listed for it in
-- perfildireito. Profiles of an older database, and new ones, start
-- unrestricted.
CREATE TABLE IF NOT EXISTS cadperfil (
  codperfil int NOT NULL AUTO_INCREMENT,
  perfil varchar(50),
  restrito char(1) NOT NULL DEFAULT 'N',
  PRIMARY KEY (codperfil)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- What a restricted profile may use: one row per command of the main window
-- (its name, "OpClientes") or screen-level act ("ExcluirCliente").
CREATE TABLE IF NOT EXISTS perfildireito (
  codperfil int NOT NULL,
  direito varchar(40) NOT NULL,
  PRIMARY KEY (codperfil, direito)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;
