-- Application shell: users, the company and its branches, per-branch and
-- system-wide parameters, and the small code tables the parameters point to.
--
-- No foreign keys: the screens keep the relations themselves.
-- Number types: money DECIMAL(15,2), percentages DECIMAL(10,4).

-- Users. Logins compare without case; senha holds a salted hash of the
-- upper-cased password, never the password itself.
CREATE TABLE IF NOT EXISTS cadusuario (
  codusur int NOT NULL AUTO_INCREMENT,
  login varchar(50),
  senha varchar(160),
  perfil int DEFAULT 1,
  depto varchar(50),
  CodFunc int,
  codcaixa int,
  status char(1),
  codfilial int,
  PRIMARY KEY (codusur),
  -- one user a login; a user saved without one keeps it NULL
  UNIQUE KEY uq_cadusuario_login (login),
  KEY idx_cadusuario_codfilial (codfilial)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- The company and its branches, one row per branch; codempresa is the
-- branch code held by every codfilial column.
CREATE TABLE IF NOT EXISTS cadempresa (
  codempresa int NOT NULL AUTO_INCREMENT,
  cnpj varchar(20),
  ie varchar(25),
  ie_municipal varchar(25),
  ie_subst_tributaria varchar(30),
  razaosocial varchar(80),
  fantasia varchar(80),
  Apelido varchar(50),
  endereco varchar(80),
  numero varchar(10),
  complemento varchar(70),
  bairro varchar(50),
  cidade varchar(60),
  uf varchar(2),
  cep varchar(10),
  telefone varchar(20),
  telefone2 varchar(20),
  fax varchar(20),
  email varchar(80),
  mensagem varchar(50),
  suframa varchar(20),
  CNAE varchar(20),
  AliqEspecifica char(1),
  -- file name only; the folder is cadparametos.fotos
  logotipo varchar(255),
  PRIMARY KEY (codempresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Per-branch parameters, one row per branch, keyed by the branch code.
-- Readers outside the parameters screen take the first row returned.
CREATE TABLE IF NOT EXISTS cadparametos (
  codfilial int NOT NULL,
  contavendamerc int,
  -- print model of the sales pads, 1 to 4
  modelimpressao int,
  -- picture folder, ending with the path separator
  -- a real folder path runs longer than 60 characters
  fotos varchar(255),
  qtdediasentregaservico int,
  -- management accounts (cadcontagerencial.codconta)
  contacomissao int,
  contavale int,
  contaadmcartao int,
  contajurospagos int,
  contajurosrecebidos int,
  contadescontosconcedidos int,
  contaadiantfornec int,
  containadimplencia int,
  contcompramercadoria int,
  ContaCRM int,
  ContaEstornoCredito int,
  ContaAvaria int,
  ContaTransfNumerario int,
  ContaDespesaValeViagem int,
  ContaDespesaViagem int,
  ContaDemonstracao int,
  ContaTransferencia int,
  CodContFolha int,
  -- banks (cadbanco.codbanco)
  bancorecebimentocartao int,
  BancoRecebimentoDuplicata int,
  -- currencies (cadmoeda.codmoeda): cash ("D") and allowance ("VB")
  moedadinheiro int,
  moedaverba int,
  qtdiasatraso int,
  -- a customer code (cadcliente.codcli)
  CodCliLider bigint,
  PercJuros decimal(10,4),
  VlMora decimal(15,2),
  VlMulta decimal(15,2),
  -- FABRICANTE, INTERNO, BARRAS or REFERENCIA
  TipoPesqPedido varchar(10),
  -- N normal, S fabril, O optical
  PedFabril char(1),
  -- N none, D default, S SASL
  SSLEmail char(1),
  UsernameEmail varchar(100),
  PasswordEmail varchar(100),
  PortaEmail varchar(10),
  HostEmail varchar(100),
  SMTPMail varchar(100),
  POPMail varchar(100),
  -- options 01 to 46 of the parameters screen, S ticked or N
  parcelapedido char(1) DEFAULT 'N',
  MostraSite char(1) DEFAULT 'N',
  UsaMontagemNova char(1) DEFAULT 'N',
  LancContReceberPedido char(1) DEFAULT 'N',
  GeraEstoque char(1) DEFAULT 'N',
  UsaControlCheques char(1) DEFAULT 'N',
  ControlaEstoque char(1) DEFAULT 'N',
  VendaCeara char(1) DEFAULT 'N',
  CriticaDadosNFe char(1) DEFAULT 'N',
  permitevenderqqpreco char(1) DEFAULT 'N',
  VendeCliAtraso char(1) DEFAULT 'N',
  FaturaPedidoCxAberto char(1) DEFAULT 'N',
  informaVendedoPDV char(1) DEFAULT 'N',
  CriticaCadCli char(1) DEFAULT 'N',
  UsaLimCred char(1) DEFAULT 'N',
  VerEstoque char(1) DEFAULT 'N',
  AltPrecoUnitVenda char(1) DEFAULT 'N',
  bloqueiapedido char(1) DEFAULT 'N',
  temcomissao char(1) DEFAULT 'N',
  IncluiEstoque char(1) DEFAULT 'N',
  RevendaVeiculos char(1) DEFAULT 'N',
  BaixaCHCustodia char(1) DEFAULT 'N',
  BaixaCHDeposito char(1) DEFAULT 'N',
  BaixaCHPagFornec char(1) DEFAULT 'N',
  BaixaCHEncerramento char(1) DEFAULT 'N',
  BaixaCartEncerramento char(1) DEFAULT 'N',
  ImpMatricial char(1) DEFAULT 'N',
  ImpCupom char(1) DEFAULT 'N',
  ImpLaser char(1) DEFAULT 'N',
  ImpRomaneio char(1) DEFAULT 'N',
  ImpComFotos char(1) DEFAULT 'N',
  ImpComEntrega char(1) DEFAULT 'N',
  EditarPDV char(1) DEFAULT 'N',
  vendaEmGrade char(1) DEFAULT 'N',
  UtilizarPontos char(1) DEFAULT 'N',
  EnviaEmailCaixa char(1) DEFAULT 'N',
  ImprCabecalho char(1) DEFAULT 'N',
  Pedidos char(1) DEFAULT 'N',
  moedapedido char(1) DEFAULT 'N',
  IncItemAutomatica char(1) DEFAULT 'N',
  VerPisCofins char(1) DEFAULT 'N',
  OrdemDescricao char(1) DEFAULT 'N',
  BloquioPedido char(1) DEFAULT 'N',
  BloqueioPagamentos char(1) DEFAULT 'N',
  BloqueioPCompras char(1) DEFAULT 'N',
  PRIMARY KEY (codfilial)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- System-wide parameters: a single row, read without a condition. The
-- table has no key of its own, so id is a surrogate that nothing reads.
CREATE TABLE IF NOT EXISTS paramgerais (
  id int NOT NULL AUTO_INCREMENT,
  -- trip expense accounts (cadcontagerencial.codconta)
  contacombustivel int,
  contahospedagem int,
  contamerenda int,
  contaalmoco int,
  contajanta int,
  -- cadgrupoconta.CodGrupoConta: the accounts offered for other trip expenses
  grupoContaViagem int,
  contacarro int,
  contaextra int,
  contacredito int,
  contavalevendedor int,
  contavalerepre int,
  conta2remessa int,
  -- options 47 to 49
  editDtVenda char(1) DEFAULT 'N',
  modDtQuitacao char(1) DEFAULT 'N',
  imprimeDevolucao char(1) DEFAULT 'N',
  PercVendaCli decimal(10,4),
  PercColocacao decimal(10,4),
  PercRepasse decimal(10,4),
  VlVendaCli decimal(15,2),
  VlPerRepasse decimal(15,2),
  -- the name carries accents: apply this file over a UTF-8 connection
  `qtColocação` decimal(15,2),
  MaxDescPed decimal(10,4),
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Currencies (means of payment). Kinds: D cash, VB allowance, others free.
CREATE TABLE IF NOT EXISTS cadmoeda (
  codmoeda int NOT NULL AUTO_INCREMENT,
  moeda varchar(50),
  tipo varchar(10),
  PRIMARY KEY (codmoeda),
  KEY idx_cadmoeda_tipo (tipo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Tax collection regimes; only codreg is read, descricao names the regime.
CREATE TABLE IF NOT EXISTS cadregimerecolhimento (
  codreg int NOT NULL AUTO_INCREMENT,
  descricao varchar(100),
  PRIMARY KEY (codreg)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Who moved money: one row per change of the money tables, the customer
-- links of pads, users, profiles and rights, written by those tables'
-- triggers (see the program's audit unit), never by a screen. usuario is the
-- program's login, or the database account followed by "fora do programa"
-- for a change made outside the program; antes and depois hold the recorded
-- columns as "column=value; ...". The rows cannot be changed or deleted.
CREATE TABLE IF NOT EXISTS auditoria (
  codauditoria bigint NOT NULL AUTO_INCREMENT,
  dthora datetime NOT NULL,
  codusur int,
  usuario varchar(200),
  estacao varchar(100),
  operacao varchar(10),
  tabela varchar(40),
  chave bigint,
  codcli int,
  codlote int,
  antes text,
  depois text,
  PRIMARY KEY (codauditoria),
  KEY idx_auditoria_dthora (dthora),
  KEY idx_auditoria_usuario (codusur, dthora),
  KEY idx_auditoria_codcli (codcli, dthora),
  KEY idx_auditoria_codlote (codlote, dthora)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- On a Galera cluster every unit of work first writes here, in its own
-- transaction, the number of the session's units so far. A node can
-- answer a COMMIT without counting it among the session's writes (after
-- replaying it, or dropping it, for a conflict with another node): this row
-- then tells whether the unit was written. One row per connection of a copy
-- of the program; sessao is a random name it takes when it starts.
CREATE TABLE IF NOT EXISTS gravacaosessao (
  sessao char(32) NOT NULL,
  contador bigint NOT NULL,
  dtgravacao datetime NOT NULL,
  PRIMARY KEY (sessao)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;
