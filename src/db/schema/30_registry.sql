-- Master data: customers and municipalities, products, sections and
-- departments, suppliers and kinds of street, employees, vehicles, routes,
-- banks, management accounts and their groups, promotions.
--
-- No foreign keys: the screens keep the relations themselves. Every
-- registry but municipalities, departments, kinds of street and promotions
-- belongs to a branch (codfilial); its screen lists only the current branch.
-- Number types: money DECIMAL(15,2), quantities DECIMAL(15,4), percentages
-- DECIMAL(10,4); columns given as double stay double.

-- Customers. One row per customer; codcli is referenced by pads, customer
-- kits and receivables. Lists restrict to the branch (codfilial) and search
-- by name or internal code anywhere, and by cpf, rg, codintcli, ie,
-- fantasia, tel1, tel2 or endereco as a prefix.
--
-- With utf8mb4 the 212 columns as short VARCHARs exceed InnoDB's row size
-- limit. The columns that no screen shows or changes and that are wider than
-- ten characters are therefore TEXT, which InnoDB can move off the page; the
-- narrower ones stay inline either way. Every column that a screen reads or
-- writes keeps its VARCHAR width.
CREATE TABLE IF NOT EXISTS cadcliente (
  codcli bigint NOT NULL AUTO_INCREMENT,
  cliente varchar(80),
  endereco varchar(50),
  bairro varchar(30),
  -- municipality names run longer than 30 (u_nfe_municipios.nome is 60)
  cidade varchar(60),
  uf varchar(2),
  cep varchar(15),
  cpf varchar(15),
  tel1 varchar(15),
  tel2 varchar(15),
  tel3 varchar(15),
  dtcadastro date,
  dtnascimento date,
  dtultvisita date,
  dtprimeiroservico date,
  obs text,
  foto varchar(1000),
  mae varchar(80),
  pai varchar(80),
  revenda varchar(1),
  empresamae text,
  cpfpai text,
  identidadepai text,
  enderecopai text,
  cidadepai text,
  ceppai text,
  bairropai text,
  telpai text,
  telemppai text,
  telcontatopai text,
  contatopai text,
  situacaocasal varchar(1),
  enderecomae text,
  cpfmae text,
  identidademae text,
  dtnascimentopai date,
  dtnascimentomae date,
  profissaopai text,
  profissaomae text,
  cidademae text,
  cepmae text,
  telmae text,
  telampmae text,
  telcontatomae text,
  contatomae text,
  bairromae text,
  empresapai text,
  ufpai varchar(2),
  ufmae varchar(2),
  cnpj varchar(20),
  contato text,
  telcontato text,
  sexo varchar(10),
  codcidade int,
  codbairro int,
  ie varchar(25),
  codusuario int,
  -- receives the login of the user (cadusuario.login, 50 wide)
  usuario varchar(50),
  codintempresa int,
  fantasia varchar(50),
  gerente text,
  comprador text,
  telgerente text,
  telcomprador text,
  apelidocliente text,
  limcred double,
  atividade text,
  socio varchar(80),
  cpfsocio text,
  rgsocio text,
  enderecosocio text,
  complendsocio text,
  bairrosocio text,
  tel1socio text,
  cidadesocio text,
  ufsocio varchar(2),
  casapropriasocio varchar(1),
  tel2socio text,
  tempomoradiasocio text,
  prediopropriosocio varchar(1),
  aberturafirma date,
  capitalsocio double,
  mediacompraavistasocio double,
  mediacompraprazo double,
  fornec1socio varchar(80),
  fornec2socio varchar(80),
  fornec3socio varchar(80),
  fornec1contatosocio text,
  fornec2contatosocio text,
  fornec3contatosocio text,
  fornec1telsocio text,
  fornec2telsocio text,
  fornec3telsocio text,
  fornec1mediasocio double,
  fornec2mediasocio double,
  fornec3mediasocio double,
  fornec1condicaosocio text,
  fornec2condicaosocio text,
  fornec3condicaosocio text,
  email varchar(80),
  cepsocio text,
  condpgto text,
  bolsista varchar(1),
  rg varchar(20),
  estadocivil text,
  orgexp varchar(10),
  dtemissao date,
  dtemissaorg date,
  tipovenda varchar(1),
  complemento varchar(70),
  tipofj text,
  referencia1 varchar(80),
  referencia2 varchar(80),
  telref1 varchar(20),
  telref2 varchar(20),
  referencia3 varchar(80),
  telref3 text,
  loja1 varchar(80),
  loja2 varchar(80),
  loja3 varchar(80),
  telloja1 text,
  telloja2 text,
  telloja3 text,
  conjuge varchar(80),
  telconjuge text,
  teltrabconjuge varchar(20),
  empresaconjuge varchar(50),
  profissao text,
  ContaCorrente varchar(1),
  PrazoContaCorrente int,
  PontoReferencia varchar(40),
  Prazo int,
  TipoResidencia varchar(40),
  TempoResidencia varchar(40),
  Empresa varchar(80),
  EndEmpresa varchar(80),
  FoneEmpresa varchar(15),
  Cargo varchar(80),
  Renda double,
  RendaConjuge double,
  EndRef1 varchar(80),
  EndRef2 varchar(80),
  Banco1 varchar(50),
  Agencia1 varchar(50),
  Conta1 varchar(15),
  TipoConta1 varchar(20),
  Empresa1 varchar(80),
  FoneEmpresa1 varchar(20),
  Agencia2 text,
  Banco2 text,
  Conta2 text,
  TipoConta2 text,
  Empresa2 varchar(80),
  FoneEmpresa2 varchar(20),
  SituacaoSPC varchar(40),
  Aprovacao date,
  PessoaAprovacao varchar(25),
  CargoConjuge varchar(50),
  RedaConjuge double,
  CodRamo int,
  CredICMS varchar(1),
  numero varchar(8),
  codmunicipio int,
  codpais int,
  pais varchar(20),
  FORNECEDOR varchar(1),
  percicms int,
  reducaoicms double,
  HabilitadoNF varchar(1),
  MotivoNHabilitado text,
  ie_st text,
  TipoLogradouro varchar(20),
  TipoBairro text,
  CodPartFortes bigint,
  Naturalidade varchar(20),
  suframa text,
  CodFunc int,
  periodicidade int,
  insc_municipal text,
  cep_caixapostal text,
  caixapostal text,
  CodContaPrestador text,
  CodContaTomador text,
  OpTel1 varchar(13),
  OpTel2 text,
  OpTel3 text,
  ObsDP varchar(500),
  Apelido varchar(50),
  cei text,
  nit text,
  NumBombas int,
  dtultalteracao date,
  TpFrete varchar(3),
  CodArea int,
  DtFundacao date,
  PredioProprio varchar(1),
  QtVeiculos int,
  Analise text,
  DtProxVisit date,
  Pasta varchar(15),
  CodConvenio int,
  RegIBAMA text,
  ClienteExterior varchar(1),
  codRota int,
  posicaoRota int,
  Bloqueado varchar(1),
  distancia int,
  usualteracao varchar(100),
  pontos double,
  codintcli varchar(10),
  CodFunc2 int,
  codfilial int,
  PRIMARY KEY (codcli),
  -- The customer list's searches of a branch read their ordered keys and their count from an
  -- index alone: the name, code, CPF, RG and IE searches ordered by name, and one index for each
  -- other order.
  KEY idx_cadcliente_filial_busca (codfilial, cliente, codintcli, cpf, rg, ie),
  KEY idx_cadcliente_filial_fantasia (codfilial, fantasia),
  KEY idx_cadcliente_filial_tel (codfilial, tel1, tel2),
  KEY idx_cadcliente_filial_endereco (codfilial, endereco),
  -- Searches of every branch by name or code (the settlement's customer search), likewise.
  KEY idx_cadcliente_cliente_codint (cliente, codintcli),
  -- unique: two copies saving the same code at once cannot both succeed
  UNIQUE KEY uq_cadcliente_codintcli (codintcli),
  KEY idx_cadcliente_cpf (cpf),
  KEY idx_cadcliente_rg (rg),
  KEY idx_cadcliente_cnpj (cnpj),
  KEY idx_cadcliente_fantasia (fantasia),
  KEY idx_cadcliente_tel1 (tel1),
  KEY idx_cadcliente_tel2 (tel2),
  KEY idx_cadcliente_endereco (endereco),
  -- the internal code is numbered per state; the field search filters by state
  KEY idx_cadcliente_uf (uf),
  -- city filter and the defaulting customers' city list
  KEY idx_cadcliente_codmunicipio (codmunicipio),
  KEY idx_cadcliente_codfunc (CodFunc),
  -- the list's "IE" filter searches the state registration as a prefix
  KEY idx_cadcliente_ie (ie),
  -- the branch's city list of the city filter, read from the index alone
  KEY idx_cadcliente_filial_municipio (codfilial, codmunicipio, cidade)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- How many customers each state has, kept by the triggers below on every insert, delete and change
-- of state, whoever writes: a new customer's internal code is its state followed by that number
-- plus one, read from one row. Counting the state's customers instead takes a scan of all of them,
-- which a million customers make slow, and every desk saving a customer at once would run it.
CREATE TABLE IF NOT EXISTS cadclienteuf (
  uf varchar(2) NOT NULL,
  clientes bigint NOT NULL DEFAULT 0,
  PRIMARY KEY (uf)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- States compare as the customers' column does (upper and lower case alike). A count never falls
-- below zero, so emptying this table before the customers leaves it right.
DROP TRIGGER IF EXISTS trg_cadcliente_uf_insert;
CREATE TRIGGER trg_cadcliente_uf_insert AFTER INSERT ON cadcliente FOR EACH ROW
  INSERT INTO cadclienteuf (uf, clientes) SELECT NEW.uf, 1 FROM DUAL WHERE NEW.uf IS NOT NULL
  ON DUPLICATE KEY UPDATE clientes = clientes + 1;
DROP TRIGGER IF EXISTS trg_cadcliente_uf_delete;
CREATE TRIGGER trg_cadcliente_uf_delete AFTER DELETE ON cadcliente FOR EACH ROW
  UPDATE cadclienteuf SET clientes = clientes - 1 WHERE uf = OLD.uf AND clientes > 0;
DROP TRIGGER IF EXISTS trg_cadcliente_uf_leave;
CREATE TRIGGER trg_cadcliente_uf_leave AFTER UPDATE ON cadcliente FOR EACH ROW
  UPDATE cadclienteuf SET clientes = clientes - 1 WHERE uf = OLD.uf AND clientes > 0 AND NOT (NEW.uf <=> OLD.uf);
DROP TRIGGER IF EXISTS trg_cadcliente_uf_enter;
CREATE TRIGGER trg_cadcliente_uf_enter AFTER UPDATE ON cadcliente FOR EACH ROW
  INSERT INTO cadclienteuf (uf, clientes) SELECT NEW.uf, 1 FROM DUAL WHERE NEW.uf IS NOT NULL AND NOT (NEW.uf <=> OLD.uf)
  ON DUPLICATE KEY UPDATE clientes = clientes + 1;

-- Counted afresh whenever the schema is applied (customers written before these triggers, or
-- with triggers off).
INSERT INTO cadclienteuf (uf, clientes)
  SELECT uf, count(*) FROM cadcliente WHERE uf IS NOT NULL GROUP BY uf
  ON DUPLICATE KEY UPDATE clientes = VALUES(clientes);
UPDATE cadclienteuf u SET clientes = 0 WHERE NOT EXISTS (SELECT 1 FROM cadcliente c WHERE c.uf = u.uf);

-- Municipalities: a reference list loaded from outside; nothing writes it.
-- id is the official municipality code, kept in cadcliente.codmunicipio.
CREATE TABLE IF NOT EXISTS u_nfe_municipios (
  id int NOT NULL,
  iduf int,
  nome varchar(60),
  codpais int,
  uf varchar(2),
  -- copied into cadcliente.pais, which is 20 wide
  pais varchar(20),
  -- copied into cadcliente.cep, which is 15 wide
  cepmu varchar(15),
  PRIMARY KEY (id),
  KEY idx_u_nfe_municipios_nome (nome)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Products. Stock (qtestoque and quota) moves only through purchases and
-- damage entries. Older databases gain codfilial at connection time.
CREATE TABLE IF NOT EXISTS cadprod (
  codprod int NOT NULL AUTO_INCREMENT,
  descricao varchar(80),
  Referencia varchar(20),
  ean13 varchar(20),
  codsecao int,
  pcompra decimal(15,2),
  MarkUp decimal(10,4),
  punit double,
  percomis decimal(10,4),
  psugestao double,
  pcusto decimal(15,2),
  -- purchases and damage entries change the stock in place
  -- ("qtestoque = qtestoque + n"); null would stay null, so start at 0
  qtestoque decimal(15,4) DEFAULT 0,
  quota decimal(15,4) DEFAULT 0,
  codfilial int DEFAULT 0,
  PRIMARY KEY (codprod),
  -- the product searches by description or reference, in description order, read their keys
  -- from this index alone
  KEY idx_cadprod_busca (descricao, Referencia),
  KEY idx_cadprod_referencia (Referencia),
  -- a section's products; it also holds what the exchange search reads (a product's price and
  -- description), so that search's keys come from the index alone
  KEY idx_cadprod_codsecao (codsecao, psugestao, descricao),
  KEY idx_cadprod_codfilial (codfilial)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Sections. OrdemTabela orders every list of kit and pad items.
-- codepto (single d) is the department, caddepartamento.coddepto.
CREATE TABLE IF NOT EXISTS cadsecao (
  codsecao int NOT NULL AUTO_INCREMENT,
  secao varchar(50),
  OrdemTabela int,
  codepto int,
  codfilial int,
  PRIMARY KEY (codsecao),
  KEY idx_cadsecao_codfilial (codfilial),
  KEY idx_cadsecao_codepto (codepto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Departments, grouping sections; filled outside the program.
CREATE TABLE IF NOT EXISTS caddepartamento (
  coddepto int NOT NULL AUTO_INCREMENT,
  departamento varchar(50),
  PRIMARY KEY (coddepto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Suppliers. The list searches fantasia, fornecedor, cgc or cpf as a prefix
-- within the branch and orders by the column searched.
CREATE TABLE IF NOT EXISTS cadfornec (
  codfornec int NOT NULL AUTO_INCREMENT,
  fornecedor varchar(80),
  fantasia varchar(80),
  cgc varchar(20),
  cpf varchar(20),
  ie varchar(25),
  ie_st varchar(30),
  insc_municipal varchar(25),
  suframa varchar(20),
  cei varchar(20),
  nit varchar(20),
  endereco varchar(80),
  numero varchar(10),
  bairro varchar(50),
  cidade varchar(60),
  uf varchar(2),
  cep varchar(15),
  codmunicipio int,
  codpais int,
  caixapostal varchar(25),
  cep_caixapostal varchar(25),
  tel1 varchar(20),
  tel2 varchar(20),
  tel3 varchar(20),
  contato varchar(50),
  telcontato varchar(20),
  email varchar(80),
  diasentregamercadoria int,
  -- S or N
  ativo char(1),
  -- M merchandise, S services, D sundry
  Classificacao char(1),
  CodContaPrestador varchar(25),
  CodContaTomador varchar(25),
  TipoLogradouro varchar(20),
  codfilial int,
  PRIMARY KEY (codfornec),
  KEY idx_cadfornec_codfilial (codfilial),
  KEY idx_cadfornec_fantasia (fantasia),
  KEY idx_cadfornec_fornecedor (fornecedor),
  KEY idx_cadfornec_cgc (cgc),
  KEY idx_cadfornec_cpf (cpf)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Kinds of street (street, avenue...), offered for the TipoLogradouro
-- columns of suppliers and customers.
CREATE TABLE IF NOT EXISTS tipologradouro (
  CodLogradouro int NOT NULL AUTO_INCREMENT,
  Logradouro varchar(20),
  PRIMARY KEY (CodLogradouro)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Employees: sellers, chiefs, drivers. The display name is Apelido, or nome
-- when there is none. Defaults are those of a new employee on the screen:
-- active, commissioned, external, male, no vehicle.
CREATE TABLE IF NOT EXISTS cadfunc (
  codfunc int NOT NULL AUTO_INCREMENT,
  nome varchar(50),
  Apelido varchar(50),
  funcao varchar(50),
  dtnascimento date,
  dtadmissao date,
  dtdemissao date,
  dtcadastro date,
  ctps varchar(20),
  identidade varchar(20),
  reservista varchar(20),
  titulo varchar(20),
  pis varchar(20),
  CBO varchar(10),
  -- kept as typed, with the mask's punctuation (999.999.999-99)
  cpf varchar(20),
  endereco varchar(80),
  Numero varchar(10),
  bairro varchar(50),
  cidade varchar(60),
  Uf varchar(2),
  cep varchar(15),
  tel1 varchar(20),
  tel2 varchar(20),
  tel3 varchar(20),
  telrota1 varchar(20),
  telrota2 varchar(20),
  telrota1A varchar(20),
  telrota2A varchar(20),
  IMEI varchar(20),
  Email varchar(80),
  NumPedAtual int,
  NumPedInicial int,
  -- M or F
  sexo char(1) DEFAULT 'M',
  recebecomissao char(1) DEFAULT 'S',
  Motorista char(1) DEFAULT 'N',
  ativo char(1) DEFAULT 'S',
  -- I internal, E external
  tipovendedor char(1) DEFAULT 'E',
  Revenda char(1) DEFAULT 'N',
  supervisor char(1) DEFAULT 'N',
  perccomiss decimal(10,4),
  Premio decimal(10,4),
  NumDependente int,
  QtSalario decimal(10,2),
  cnh varchar(20),
  categoriacnh varchar(5),
  dtvencimentocnh date,
  obs text,
  -- default vehicle (cadveiculo.codveiculo); 0 is none
  codveiculo int DEFAULT 0,
  codfilial int,
  PRIMARY KEY (codfunc),
  KEY idx_cadfunc_codfilial (codfilial),
  KEY idx_cadfunc_nome (nome),
  KEY idx_cadfunc_apelido (Apelido),
  UNIQUE KEY uq_cadfunc_cpf (cpf),
  KEY idx_cadfunc_codveiculo (codveiculo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Vehicles. situacao is one of "Em casa", "Em Viajem", "Na Empresa"; trips
-- set the last two. No two vehicles share a plate.
CREATE TABLE IF NOT EXISTS cadveiculo (
  codveiculo int NOT NULL AUTO_INCREMENT,
  descricao varchar(100),
  marca varchar(50),
  modelo varchar(50),
  placa varchar(10),
  chassi varchar(30),
  cor varchar(30),
  anofab varchar(10),
  ano varchar(10),
  renavan varchar(20),
  kilometragem double,
  situacao varchar(20),
  combustivel varchar(20),
  situacaotanque varchar(20),
  proprietario varchar(80),
  cpfproprietario varchar(20),
  dtseguroinicio date,
  dtsegurofim date,
  dtvencimentodoc date,
  -- the employee responsible (cadfunc.codfunc)
  codrepresentante int,
  codfilial int,
  PRIMARY KEY (codveiculo),
  UNIQUE KEY uq_cadveiculo_placa (placa),
  KEY idx_cadveiculo_descricao (descricao),
  KEY idx_cadveiculo_codfilial (codfilial),
  KEY idx_cadveiculo_codrepresentante (codrepresentante)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Sales routes. CodVendedor is the route's chief (cadfunc.codfunc); the trip
-- screen finds a route by exact equality of Descricao, so no two routes share one.
CREATE TABLE IF NOT EXISTS cadrotavenda (
  CodRotaVenda int NOT NULL AUTO_INCREMENT,
  Descricao varchar(100),
  CodVendedor int,
  Ativo varchar(1),
  obs text,
  codfilial int,
  PRIMARY KEY (CodRotaVenda),
  UNIQUE KEY uq_cadrotavenda_descricao (Descricao),
  KEY idx_cadrotavenda_codvendedor (CodVendedor),
  KEY idx_cadrotavenda_codfilial (codfilial)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Banks and cash boxes (caixa S a cash box, N a bank).
CREATE TABLE IF NOT EXISTS cadbanco (
  codbanco int NOT NULL AUTO_INCREMENT,
  banco varchar(50),
  agencia varchar(20),
  contacorrente varchar(25),
  numbanco varchar(50),
  caixa varchar(1),
  codfilial int,
  PRIMARY KEY (codbanco),
  KEY idx_cadbanco_codfilial (codfilial)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Management accounts. A new account is an expense account, not fixed.
CREATE TABLE IF NOT EXISTS cadcontagerencial (
  codconta int NOT NULL AUTO_INCREMENT,
  descricao varchar(100),
  codgrupoconta int,
  despesa varchar(1) DEFAULT 'S',
  Fixa varchar(1) DEFAULT 'N',
  -- the matching account of the bookkeeping chart
  CodContaN4 varchar(30),
  codfilial int,
  PRIMARY KEY (codconta),
  KEY idx_cadcontagerencial_codfilial (codfilial),
  KEY idx_cadcontagerencial_codgrupoconta (codgrupoconta)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Groups of management accounts.
CREATE TABLE IF NOT EXISTS cadgrupoconta (
  CodGrupoConta int NOT NULL AUTO_INCREMENT,
  descricao varchar(100),
  codfilial int,
  PRIMARY KEY (CodGrupoConta),
  KEY idx_cadgrupoconta_codfilial (codfilial)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Promotions. The image names are full paths (picture folder + file name).
CREATE TABLE IF NOT EXISTS cadpromocoes (
  codpromocao int NOT NULL AUTO_INCREMENT,
  descricao varchar(200),
  dtinicio date,
  dtfim date,
  aberta varchar(1),
  imagem blob,
  nome_imagem_frente varchar(100),
  nome_imagem_fundo varchar(100),
  obs varchar(100),
  frase_biblia varchar(150),
  PRIMARY KEY (codpromocao),
  KEY idx_cadpromocoes_dtinicio (dtinicio),
  KEY idx_cadpromocoes_dtfim (dtfim)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;
