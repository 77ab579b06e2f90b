-- Results of trip settlement: collection cards, receivables, payables and
-- trip expenses.
--
-- No foreign keys: the screens keep the relations. Number types:
--   money                                          DECIMAL(15,2)
--   balances and amounts received (sent with every
--   decimal typed, later summed and compared)      DECIMAL(15,4)
--   quantities                                     DECIMAL(15,4)
--   percentages and rates                          DECIMAL(10,4)

-- Collection card: which customer holds which pad, and which trip collects
-- it (CodLote, the collecting trip, not necessarily the pad's own trip).
-- vlrepasse is the balance still to collect: each payment received lowers
-- it, each cancelled payment raises it again.
CREATE TABLE IF NOT EXISTS clientekit (
  codclientekit int NOT NULL AUTO_INCREMENT,
  codbloco int,
  codcli int,
  codintcli varchar(15),
  codkit int,
  CodLote int,
  codrepresentante int,
  CodRotaVenda int,
  numficha int,
  DtAberto date,
  dtclientekit date,
  emCobranca varchar(1),
  status varchar(1),
  qtpecas decimal(15,4),
  vlkit decimal(15,2),
  vlkitms decimal(15,2),
  vlvendido decimal(15,2),
  vlrepasse decimal(15,4),
  codusur int,
  -- a login (cadusuario.login is 50 wide)
  usuario varchar(50),
  codblocokit int,
  vlfalta decimal(15,2),
  qtpecastroca int,
  qtdevolvido decimal(15,4),
  PRIMARY KEY (codclientekit),
  KEY idx_clientekit_codlote (CodLote),
  KEY idx_clientekit_codbloco (codbloco),
  KEY idx_clientekit_codcli (codcli),
  -- field registration looks for open balances by internal customer code
  KEY idx_clientekit_codintcli (codintcli)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Products of a collection card. No combination of columns is unique
-- (the same product may appear twice), hence the surrogate key.
CREATE TABLE IF NOT EXISTS itensclientekit (
  coditensclientekit int NOT NULL AUTO_INCREMENT,
  codclientekit int,
  codbloco int,
  codblocokit int,
  codcli int,
  codkit int,
  codlote int,
  codfunc int,
  codrota int,
  codusur int,
  usuario varchar(50),
  dtclientekit date,
  numficha int,
  codprod int,
  qt decimal(15,4),
  -- sale value and cost per piece
  vltotal decimal(15,4),
  vlkitms decimal(15,4),
  qtdevolvido decimal(15,4),
  PRIMARY KEY (coditensclientekit),
  KEY idx_itensclientekit_codclientekit (codclientekit),
  KEY idx_itensclientekit_codbloco (codbloco)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Receivables. One table holds four kinds of row:
--   - deposit or cash hand-in of a trip's team: codcli = 0, Tipo 'D' or 'M'
--   - payment of a pad at settlement: codbloco set, dtquitacao set
--   - remainder of a pad left to collect: codbloco set, dtquitacao null
--   - payment against a collection card: codclientekit set
-- Open while dtquitacao is null, cancelled when ativo = 'N'.
-- The receivables screens read whole rows into fixed field lists, so the
-- table also carries every column those lists name.
CREATE TABLE IF NOT EXISTS contasreceber (
  codrec bigint NOT NULL AUTO_INCREMENT,
  codcli int,
  codintcli varchar(15),
  codfunc int,
  codvendedor int,
  codchefe int,
  CodLote int,
  codbloco int,
  codclientekit int,
  numficha int,
  parcela varchar(50),
  vltotal decimal(15,2),
  vlliq decimal(15,4),
  vlcomissaocliente decimal(15,4),
  dtlancamento date,
  dtfaturamento date,
  dtvencimento date,
  dtquitacao date,
  codusurbaixa int,
  moeda int,
  numcheque varchar(15),
  -- receives cadbanco.numbanco, which is 50 wide
  numbanco varchar(50),
  codbanco int,
  numerodocumento varchar(30),
  Tipo varchar(1),
  ativo varchar(1),
  dtcancelamento date,
  codusurcancelamento int,
  historico varchar(100),
  codconta int,
  obs varchar(150),
  codusur int,
  nomeusur varchar(50),
  numped bigint,
  acertado varchar(1),
  avulso varchar(1),
  comanda int,
  CodFilial int,
  -- carried for the fixed field lists only
  txadministrativa decimal(10,4),
  txjuros decimal(10,4),
  vldesc decimal(15,2),
  vlsubtotal decimal(15,2),
  cxencerrado date,
  lote varchar(30),
  moedaorig varchar(50),
  codcaixa int,
  codcorretor int,
  dtpagcomissao date,
  vlcomissao decimal(15,2),
  vlcomissaopaga decimal(15,2),
  diferencacomiss decimal(15,2),
  -- a decimal despite its name, as the older data has it
  dtpagdifcomissao decimal(15,4),
  codseguros int,
  percapp decimal(10,4),
  perrcf decimal(10,4),
  perccomiss decimal(10,4),
  vlbasecomissao decimal(15,2),
  perc24hs decimal(10,4),
  dtvenccomissao date,
  codcor int,
  NossoNumero varchar(30),
  DvNossoNumero int,
  cpf varchar(15),
  PerComissVendedor decimal(10,4),
  PerComissChefe decimal(10,4),
  DtPagComissVendedor date,
  DtPagComissChefe date,
  `05kg` int,
  `10kg` int,
  `25kg` int,
  Proaves int,
  DtTransferencia date,
  Transferido varchar(1),
  UsuarioTransferencia varchar(50),
  CodUsuarioTransferencia int,
  CodCobrador int,
  PerComissCobrador decimal(10,4),
  VlComissCobrador decimal(15,2),
  DtPagComissCobrador date,
  selecionado varchar(1),
  UsurComissCobrador varchar(30),
  obsProave varchar(150),
  obs05kg varchar(150),
  obs10kg varchar(150),
  obs25kg varchar(150),
  devolucao varchar(1),
  autorizacao varchar(50),
  MediaComiss decimal(10,4),
  PedidosComiss varchar(50),
  CodVenda int,
  CodContaN4 varchar(30),
  CodConstrucao int,
  -- names another receivable, whose key is 64-bit
  CodRecOrig bigint,
  TransfFornec varchar(1),
  Custodiado varchar(1),
  DtPagComissVendedor2 date,
  StatusCH varchar(3),
  CodCustodia bigint,
  CodDeposito bigint,
  DtDevolucao date,
  UsuarioDevolucao varchar(50),
  CodUsuarioDevolucao int,
  QtDevolucao int,
  PerComissFinalVendedor decimal(10,4),
  PerComissFinalChefe decimal(10,4),
  VlComissaoVendedorInicial decimal(15,2),
  VlComissaoVendedorFinal decimal(15,2),
  FormaPag varchar(1),
  NumPedOrig int,
  Recibo int,
  Senha int,
  Usuario varchar(50),
  CodUsuario int,
  PRIMARY KEY (codrec),
  -- trip totals: collections (codcli <> 0) and deposits (codcli = 0)
  KEY idx_contasreceber_lote_cli (CodLote, codcli),
  KEY idx_contasreceber_codbloco (codbloco),
  KEY idx_contasreceber_codclientekit (codclientekit),
  -- a customer's open or settled receivables
  KEY idx_contasreceber_cli_quitacao (codcli, dtquitacao, ativo),
  -- open receivables due in a period
  KEY idx_contasreceber_quitacao_venc (dtquitacao, dtvencimento),
  -- defaulting customers: the open receivables of each customer, due date, value and whether
  -- cancelled in the index
  KEY idx_contasreceber_abertos_cli (dtquitacao, codcli, dtvencimento, vlliq, ativo),
  KEY idx_contasreceber_dtvencimento (dtvencimento)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Payables. Settlement writes one per trip expense, born paid. Nothing
-- natural is unique, hence the surrogate key.
CREATE TABLE IF NOT EXISTS contaspagar (
  codpag int NOT NULL AUTO_INCREMENT,
  codfunc int,
  codfornec int,
  codconta int,
  codlote int,
  codfilial int,
  -- bank of the payable, looked at before a bank is deleted
  codbanco int,
  dtlancamento date,
  dtvencimento date,
  dtpagamento date,
  valor decimal(15,2),
  vlpago decimal(15,2),
  historico varchar(150),
  codusur int,
  nomeusur varchar(50),
  PRIMARY KEY (codpag),
  -- a supplier's payables in the current branch
  KEY idx_contaspagar_fornec_filial (codfornec, codfilial, dtpagamento),
  -- deleting a trip expense deletes the trip's payables of its account
  KEY idx_contaspagar_lote_conta (codlote, codconta),
  KEY idx_contaspagar_dtvencimento (dtvencimento),
  KEY idx_contaspagar_codbanco (codbanco)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Trip expenses. Each has a twin payable with the same trip, account,
-- amount and date.
CREATE TABLE IF NOT EXISTS despesaviagem (
  coddespesa int NOT NULL AUTO_INCREMENT,
  codlote int,
  codconta int,
  -- same text as the payable's historico, without accents
  descricao varchar(150),
  vlrdespesa decimal(15,2),
  dtfaturamento date,
  dtlancamento date,
  codusulancamento int,
  ativo varchar(1),
  dtcancelamento date,
  codusurcancelamento int,
  -- the expense's own payable (contaspagar.codpag); null on rows written before the link
  codpag int,
  PRIMARY KEY (coddespesa),
  KEY idx_despesaviagem_lote_conta (codlote, codconta)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;
