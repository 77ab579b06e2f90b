-- Trips, kits, sales pads, merchandise purchase and the stock movement log.
--
-- No foreign keys: the screens keep the relations (and delete dependents
-- themselves where they do), so orphaned rows are an accepted state.
-- Number types used throughout:
--   money and line totals   DECIMAL(15,2)
--   balances that payments subtract from, unit prices   DECIMAL(15,4)
--   quantities              DECIMAL(15,4)
--   percentages             DECIMAL(10,4)
--   odometer readings       DECIMAL(15,2)

-- The trip. Trip searches leave out trips with dtconclusao set and filter
-- a period of dtsaida or dtchegada.
CREATE TABLE IF NOT EXISTS cadlote (
  codlote int NOT NULL AUTO_INCREMENT,
  -- receives the route's description (cadrotavenda.Descricao, 100 wide)
  lote varchar(100),
  datalote date,
  CodFunc int,
  CodVendedor int,
  codrota int,
  codveiculo int,
  -- copied from cadveiculo.placa, which is 10 wide and stored untrimmed
  placa varchar(10),
  kmveiculoinicial decimal(15,2),
  dtsaida date,
  dtchegada date,
  obs text,
  dtRealChegada date,
  dtconclusao date,
  dtfechamento date,
  qtkits int,
  -- carried for older data: nothing here reads or writes them
  codusuario int,
  usuario varchar(30),
  codos int,
  viagem int,
  codchefe int,
  codmunicipio int,
  dtaberto date,
  dtfechado date,
  hraberto time,
  hrfechado time,
  codfilial int,
  motorista varchar(40),
  cappeso decimal(15,4),
  capcubagem decimal(15,4),
  pktemp varchar(50),
  kmveiculofinal decimal(15,2),
  PRIMARY KEY (codlote),
  KEY idx_cadlote_dtsaida (dtsaida),
  KEY idx_cadlote_dtchegada (dtchegada),
  -- "where codfunc = 0" runs each time the trip screen opens
  KEY idx_cadlote_codfunc (CodFunc),
  KEY idx_cadlote_codrota (codrota)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- The sellers of a trip. A seller is listed once per trip: the key keeps it so
-- when two copies of the program add him at once.
CREATE TABLE IF NOT EXISTS cadlotevendedor (
  codlotevendedor int NOT NULL AUTO_INCREMENT,
  codlote int,
  codfunc int,
  PRIMARY KEY (codlotevendedor),
  UNIQUE KEY uq_cadlotevendedor_lote_func (codlote, codfunc)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- The kit model, reusable across trips.
CREATE TABLE IF NOT EXISTS cadkit (
  codkit int NOT NULL AUTO_INCREMENT,
  -- 50 wide: pads copy it into cadbloco.descricao, which is 50 wide
  descricao varchar(50),
  qtitens int,
  vltotal decimal(15,2),
  dtkit date,
  codusuario int,
  -- a login (cadusuario.login is 50 wide)
  usuario varchar(50),
  PRIMARY KEY (codkit)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Products of a kit. One line per product in a kit is kept by the screen,
-- so the (codkit, codprod) index is not unique.
CREATE TABLE IF NOT EXISTS cadkititens (
  codkititens int NOT NULL AUTO_INCREMENT,
  codkit int,
  codprod int,
  qt decimal(15,4),
  punit decimal(15,4),
  vlliq decimal(15,2),
  punitsugestao decimal(15,4),
  perccomissao decimal(10,4),
  obs varchar(200),
  codusuario int,
  usuario varchar(50),
  PRIMARY KEY (codkititens),
  KEY idx_cadkititens_kit_prod (codkit, codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- The sales pad: one copy of a kit taken on a trip, numbered 1..N per kit
-- within the trip (numficha, not unique: a kit listed twice in one run of
-- block entry gives two pads with each number). codviagem always equals
-- codlote: block entry selects by the one, settlement by the other.
-- codcli null or 0 = not linked to a customer.
CREATE TABLE IF NOT EXISTS cadbloco (
  codbloco int NOT NULL AUTO_INCREMENT,
  descricao varchar(50),
  codviagem int,
  codlote int,
  codkit int,
  numficha int,
  dtsaida date,
  dtprevisao date,
  codusur int,
  usuario varchar(15),
  totalkit decimal(15,2),
  vltotal decimal(15,2),
  qtkits int,
  codcli int,
  codfunc int,
  codfuncchefe int,
  -- a balance lowered by each payment received
  vlrepasse decimal(15,4),
  perccomissao decimal(10,4),
  vlcomissao decimal(15,2),
  perccomissaochefe decimal(10,4),
  vlcomissaochefe decimal(15,2),
  qtvendida decimal(15,4),
  vlvendido decimal(15,2),
  qtdevolvida decimal(15,4),
  vldevolucao decimal(15,2),
  qtpecastrocadas decimal(15,4),
  -- route and accounting figures summed by the route sales report
  codrota int,
  dtvolta date,
  vlkits decimal(15,2),
  vlkitsms decimal(15,2),
  vlrecebido decimal(15,2),
  vldepositado decimal(15,2),
  vlemmaos decimal(15,2),
  totaldespesas decimal(15,2),
  diastrabalhados int,
  vldiaria decimal(15,2),
  vlrepassado decimal(15,2),
  qtpecasdefeitos decimal(15,4),
  vlpecastrocadas decimal(15,2),
  vlpecasdefeitos decimal(15,2),
  -- carried for older data: nothing here reads or writes them
  codveiculo int,
  kmveiculoinicial decimal(15,2),
  kmveiculofinal decimal(15,2),
  percentcomissao decimal(10,4),
  percentrepasse decimal(10,4),
  vlvendidoms decimal(15,2),
  dtmontagem date,
  hrmontagem time,
  statuscombustivel varchar(10),
  dtprestacaodecontas date,
  codusurpretacaodecontas int,
  vlrepasserecuperado decimal(15,2),
  ativo varchar(1),
  codpromocao int,
  controle int,
  frase varchar(100),
  -- raised by every write of the pad's receivables: two desks writing them at once, also through
  -- two nodes of a cluster, write this one row, so the second waits or is refused and runs again
  movdinheiro int NOT NULL DEFAULT 0,
  PRIMARY KEY (codbloco),
  -- settlement lists a trip's pads by kit and number
  KEY idx_cadbloco_lote_kit_ficha (codlote, codkit, numficha),
  -- block entry looks up a trip's pads of a kit by codviagem
  KEY idx_cadbloco_viagem_kit (codviagem, codkit),
  -- block entry's search by description (beside the trip code's index)
  KEY idx_cadbloco_descricao (descricao),
  -- pads of a customer (customer deletion check, open balances)
  KEY idx_cadbloco_codcli (codcli),
  -- sales by seller reach the pads from the seller
  KEY idx_cadbloco_codfunc (codfunc),
  -- route deletion check and sales by route
  KEY idx_cadbloco_rota_saida (codrota, dtsaida),
  -- the sales screens read a period's pads through these two, named in their statement; each
  -- holds every column those screens add up, so the period is read from the key alone
  KEY idx_cadbloco_dtsaida (dtsaida, codrota, codfunc, vlkits, vlkitsms, qtkits, vlvendido, vlrecebido, vldepositado, vlemmaos, totaldespesas, diastrabalhados, vldiaria, vldevolucao, vlrepassado, qtpecastrocadas, qtpecasdefeitos, vlpecastrocadas, vlpecasdefeitos, vltotal),
  KEY idx_cadbloco_dtvolta (dtvolta, codrota, codfunc, vlkits, vlkitsms, qtkits, vlvendido, vlrecebido, vldepositado, vlemmaos, totaldespesas, diastrabalhados, vldiaria, vldevolucao, vlrepassado, qtpecastrocadas, qtpecasdefeitos, vlpecastrocadas, vlpecasdefeitos, vltotal)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Products of a pad, copied from the kit's lines when the pad is made.
-- Settlement records sold and returned quantities on them and adds
-- exchange lines.
CREATE TABLE IF NOT EXISTS cadblocoitens (
  codblocoitens int NOT NULL AUTO_INCREMENT,
  codbloco int,
  codlote int,
  codprod int,
  qt decimal(15,4),
  punit decimal(15,4),
  vlliq decimal(15,2),
  perccomissao decimal(10,4),
  prsugerido decimal(15,4),
  codcli int,
  codfunc int,
  codfuncchefe int,
  numficha int,
  qtvendido decimal(15,4),
  vlvendido decimal(15,2),
  qtdevolvido decimal(15,4),
  vldevolvido decimal(15,2),
  qttroca decimal(15,4),
  qtavaria decimal(15,4),
  PRIMARY KEY (codblocoitens),
  KEY idx_cadblocoitens_bloco_prod (codbloco, codprod),
  -- regenerating a trip's pads deletes its lines by trip
  KEY idx_cadblocoitens_codlote (codlote)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Older per-pad product table: nothing here inserts into it.
-- Settlement reads it and the field customer registration sets its customer.
CREATE TABLE IF NOT EXISTS cadblocokit (
  codblocokit int NOT NULL AUTO_INCREMENT,
  codbloco int,
  bloco int,
  codlote int,
  codfunc int,
  codkit int,
  codrota int,
  codprod int,
  referencia varchar(80),
  descricao varchar(80),
  qt int,
  qtVendida int,
  -- integer as the older data has it
  vlcusto int,
  vlVenda decimal(15,4),
  codcli int,
  -- cadcliente.codintcli (10 wide), sized as in clientekit
  codintcli varchar(15),
  cliente varchar(80),
  avaria int,
  perda int,
  PRIMARY KEY (codblocokit),
  -- rows are selected and updated by trip, pad and sheet number
  KEY idx_cadblocokit_lote_bloco (codlote, codbloco, bloco),
  KEY idx_cadblocokit_codcli (codcli)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Purchase order header. "Novo" inserts an empty row to obtain numped.
CREATE TABLE IF NOT EXISTS pedcompra (
  numped int NOT NULL AUTO_INCREMENT,
  codfornec int,
  valor decimal(15,2),
  dtpedido date,
  -- receives the current date and time: the server keeps the time part
  hrpedido time,
  codusuario int,
  usuario varchar(50),
  codempresa int,
  PRIMARY KEY (numped),
  KEY idx_pedcompra_codfornec (codfornec)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Purchase order lines. A cancelled order leaves its lines behind.
CREATE TABLE IF NOT EXISTS pedcompraitens (
  coditem int NOT NULL AUTO_INCREMENT,
  numped int,
  codprod int,
  qtde decimal(15,4),
  vlunit decimal(15,4),
  -- qtde * vlunit, computed by the insert statement
  vltotal decimal(15,2),
  dtpedido date,
  codusuario int,
  usuario varchar(50),
  codempresa int,
  PRIMARY KEY (coditem),
  KEY idx_pedcompraitens_numped (numped),
  KEY idx_pedcompraitens_codprod (codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;

-- Stock movement log (damage entries write tipomov 'MA'). Nothing natural
-- is unique in a movement, hence the surrogate key.
CREATE TABLE IF NOT EXISTS extratomp (
  codextratomp int NOT NULL AUTO_INCREMENT,
  codmateria int,
  qtde decimal(15,4),
  tipomov varchar(2),
  lote int,
  codusur int,
  usuario varchar(50),
  -- typed in a memo
  motivo varchar(1000),
  dtmov date,
  hrmov time,
  PRIMARY KEY (codextratomp),
  KEY idx_extratomp_materia_dtmov (codmateria, dtmov)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci ROW_FORMAT=DYNAMIC;
