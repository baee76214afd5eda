-- Stand-in ERP, orders: the document headers, lines, payment forms, instalments, notices and the
-- PCK_GESTAO_WEB / PCK_FISCAL / PCK_FINANCEIRO / PCK_MOBILE procedures the order upload and the
-- cancellation call, with the effects the server reads back (numbering, lines, surcharges, taxes in
-- the line columns the totals read, instalments, closing, cancellation).

CREATE TABLE IF NOT EXISTS formas_de_pagamento (
  cd_forma_pagto  NUMERIC,
  descricao       VARCHAR2(100),
  entrada         NUMERIC DEFAULT 0,   -- days until the first instalment
  qtd_parcelas    NUMERIC DEFAULT 1,
  intervalo       NUMERIC DEFAULT 30,  -- days between instalments
  perc_acrescimo  NUMERIC DEFAULT 0    -- surcharge grid: percent added to each line
);
ALTER TABLE formas_de_pagamento ADD COLUMN IF NOT EXISTS entrada NUMERIC DEFAULT 0;
ALTER TABLE formas_de_pagamento ADD COLUMN IF NOT EXISTS qtd_parcelas NUMERIC DEFAULT 1;
ALTER TABLE formas_de_pagamento ADD COLUMN IF NOT EXISTS intervalo NUMERIC DEFAULT 30;
ALTER TABLE formas_de_pagamento ADD COLUMN IF NOT EXISTS perc_acrescimo NUMERIC DEFAULT 0;

CREATE TABLE IF NOT EXISTS tipo_pagto (
  cd_tipo_pagto  NUMERIC,
  descricao      VARCHAR2(100)
);

-- Delivery addresses of the clients; the header takes the client's principal one.
CREATE TABLE IF NOT EXISTS endereco_cliente (
  nreg         NUMERIC,
  cd_cliente   NUMERIC,
  endereco     VARCHAR2(150),
  bairro       VARCHAR2(60),
  cidade       VARCHAR2(60),
  estado       VARCHAR2(2),
  ao_principal VARCHAR2(1) DEFAULT 'S'
);

ALTER TABLE produto ADD COLUMN IF NOT EXISTS aliquota_ipi NUMERIC DEFAULT 0;
ALTER TABLE produto ADD COLUMN IF NOT EXISTS aliquota_icms_sub NUMERIC DEFAULT 0;
ALTER TABLE produto ADD COLUMN IF NOT EXISTS peso NUMERIC DEFAULT 0;
ALTER TABLE servico ADD COLUMN IF NOT EXISTS aliquota_iss NUMERIC DEFAULT 0;

-- The service-control header mirrors the quotation.
CREATE TABLE IF NOT EXISTS cotacao_new (cd_cotacao NUMERIC);

-- Header columns the upload, the totals and the quotation report read and write.
DO $$
DECLARE
  t text;
  c text;
BEGIN
  FOREACH t IN ARRAY ARRAY['cotacao', 'cotacao_new', 'vendas_balcao', 'orcamento'] LOOP
    FOREACH c IN ARRAY ARRAY[
        'cd_cliente NUMERIC', 'cd_forma_pagto NUMERIC', 'cd_tipo_pagto NUMERIC', 'cd_status NUMERIC',
        'id NUMERIC', 'cd_operador NUMERIC', 'cd_estoque NUMERIC', 'descricao VARCHAR2(400)',
        'vl_total_informado NUMERIC', 'desconto NUMERIC DEFAULT 0', 'vl_frete NUMERIC DEFAULT 0',
        'tipo_coleta_rec VARCHAR2(1)', 'cd_transportadora NUMERIC', 'origem VARCHAR2(1)',
        'cd_vendedor VARCHAR2(20)', 'dinamico_cliente VARCHAR2(200)', 'dinamico1 VARCHAR2(200)',
        'dinamico2 VARCHAR2(200)', 'nr_documento_financeiro VARCHAR2(60)', 'nreg_endereco_entrega NUMERIC',
        'vl_total_liquido NUMERIC', 'vl_total_pecas NUMERIC', 'vl_total_desconto NUMERIC',
        'vl_total_servicos NUMERIC', 'vl_total_produto_acrescimo NUMERIC', 'vl_total_servico_acrescimo NUMERIC',
        'vl_total_acrescimo NUMERIC', 'aoencerramento VARCHAR2(200)', 'dt_encerramento DATE',
        'ao_cancelado VARCHAR2(20)', 'observacao VARCHAR2(200)', 'dt_cotacao DATE'] LOOP
      EXECUTE format('ALTER TABLE %I ADD COLUMN IF NOT EXISTS %s', t, c);
    END LOOP;
  END LOOP;
END;
$$;

-- Product and service lines of the four document kinds.
CREATE TABLE IF NOT EXISTS pecas_cotacao_new (cd_cotacao NUMERIC);
CREATE TABLE IF NOT EXISTS servicos_cotacao_new (cd_cotacao NUMERIC);
CREATE SEQUENCE IF NOT EXISTS seq_nreg_item;
DO $$
DECLARE
  t text;
  c text;
BEGIN
  FOREACH t IN ARRAY ARRAY['pecas_cotacao', 'pecas_cotacao_new', 'itens_venda_balcao', 'pecas_orcamento'] LOOP
    FOREACH c IN ARRAY ARRAY[
        'nreg NUMERIC', 'cd_produto VARCHAR2(60)', 'vl_info_agenciamento NUMERIC', 'vl_unitario NUMERIC',
        'quantidade NUMERIC', 'qtd_produto NUMERIC', 'vl_desconto NUMERIC DEFAULT 0', 'vl_acrescimo NUMERIC DEFAULT 0',
        'vl_agenciamento NUMERIC', 'peso_total NUMERIC', 'vl_icms_sub NUMERIC', 'vl_ipi NUMERIC',
        'vl_icms_sub_pobr NUMERIC', 'vl_icms_sub_ret_pobr NUMERIC', 'ao_icms_zf VARCHAR2(1)', 'vl_icms NUMERIC',
        'ao_pis_zf VARCHAR2(1)', 'vl_pis NUMERIC', 'ao_cofins_zf VARCHAR2(1)', 'vl_cofins NUMERIC',
        'item_rejeitado VARCHAR2(200)', 'cd_contrato NUMERIC', 'nreg_escalonado NUMERIC',
        'vl_unitario_escalonado NUMERIC', 'observacao VARCHAR2(400)', 'tp_contrato VARCHAR2(20)',
        'origem VARCHAR2(1)', 'cd_servico NUMERIC'] LOOP
      EXECUTE format('ALTER TABLE %I ADD COLUMN IF NOT EXISTS %s', t, c);
    END LOOP;
  END LOOP;
  FOREACH t IN ARRAY ARRAY['servicos_cotacao', 'servicos_cotacao_new', 'servicos_orcamento'] LOOP
    FOREACH c IN ARRAY ARRAY[
        'nreg NUMERIC', 'cd_servico NUMERIC', 'quantidade NUMERIC', 'vl_unitario NUMERIC', 'vl_total NUMERIC',
        'vl_desconto NUMERIC DEFAULT 0', 'vl_acrescimo NUMERIC DEFAULT 0', 'vl_iss NUMERIC',
        'item_rejeitado VARCHAR2(200)', 'cd_contrato NUMERIC', 'observacao VARCHAR2(400)',
        'tp_contrato VARCHAR2(20)'] LOOP
      EXECUTE format('ALTER TABLE %I ADD COLUMN IF NOT EXISTS %s', t, c);
    END LOOP;
  END LOOP;
END;
$$;
ALTER TABLE itens_venda_balcao ADD COLUMN IF NOT EXISTS vl_iss NUMERIC;
-- Taxes of the components of a composed product, which the totals add instead of the line's own.
ALTER TABLE itens_venda_composto ADD COLUMN IF NOT EXISTS vl_icms_sub_pobr NUMERIC;
ALTER TABLE itens_venda_composto ADD COLUMN IF NOT EXISTS vl_icms_sub_ret_pobr NUMERIC;

-- Above every code the demo data and the tests' fixtures give these documents (up to 97002), so that
-- a document drawn up on a device never takes the code of one already there.
CREATE SEQUENCE IF NOT EXISTS seq_cotacao START 101001;
CREATE SEQUENCE IF NOT EXISTS seq_venda_balcao START 105001;
CREATE SEQUENCE IF NOT EXISTS seq_orcamento START 107001;

-- Instalments generated by PCK_FINANCEIRO.P_GERA_VENCIMENTO.
CREATE TABLE IF NOT EXISTS vencimento_pedido (
  tipo_pedido   VARCHAR2(1),
  codigo        NUMERIC,
  parcela       NUMERIC,
  dt_vencimento DATE,
  valor         NUMERIC,
  cd_tipo_pagto NUMERIC,
  cd_transportadora NUMERIC,
  vl_frete      NUMERIC
);

-- Each run of the tax calculation, in order (the fiscal module's audit trail).
CREATE SEQUENCE IF NOT EXISTS seq_calculo_imposto;
CREATE TABLE IF NOT EXISTS calculo_imposto (
  nreg   NUMERIC DEFAULT nextval('seq_calculo_imposto'),
  tipo   VARCHAR2(40),
  codigo NUMERIC,
  id     NUMERIC
);

-- Notices to the mobile users (PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE).
CREATE TABLE IF NOT EXISTS mensagem_aviso_mobile (
  codigo             NUMERIC,
  cd_operador        NUMERIC,
  cd_operador_aviso  VARCHAR2(200),
  mensagem           VARCHAR2(400),
  tipo               VARCHAR2(1),
  cd_cliente         NUMERIC,
  dt_envio           DATE DEFAULT sysdate()
);

-- The header table and key column of a document kind ('C', 'V', 'S', 'O'); null for other kinds.
CREATE OR REPLACE FUNCTION pck_gestao_web.f_tabela_pedido(p_tipo text, OUT tabela text, OUT chave text,
                                                          OUT pecas text, OUT servicos text, OUT qtd text)
LANGUAGE sql IMMUTABLE AS $$
  SELECT a, b, c, d, e FROM (VALUES
    ('C', 'cotacao', 'cd_cotacao', 'pecas_cotacao', 'servicos_cotacao', 'quantidade'),
    ('S', 'cotacao_new', 'cd_cotacao', 'pecas_cotacao_new', 'servicos_cotacao_new', 'quantidade'),
    ('V', 'vendas_balcao', 'nr_venda', 'itens_venda_balcao', 'itens_venda_balcao', 'qtd_produto'),
    ('O', 'orcamento', 'cd_orcamento', 'pecas_orcamento', 'servicos_orcamento', 'quantidade')) k(t, a, b, c, d, e)
   WHERE t = p_tipo
$$;

-- The refusal a generating procedure answers: an unknown document kind first, then `p_recusa` when
-- the record it needs is missing (p_cadastrado false); null when nothing is refused.
CREATE OR REPLACE FUNCTION pck_gestao_web.f_erro_cadastro(p_tipo text, p_cadastrado boolean, p_recusa text)
RETURNS varchar2 LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN (SELECT tabela FROM pck_gestao_web.f_tabela_pedido(p_tipo)) IS NULL
              THEN 'Tipo de pedido inválido: ' || COALESCE(p_tipo, '')
              WHEN NOT COALESCE(p_cadastrado, false) THEN p_recusa END
$$;

-- Document header: numbers a new document of kind p_tipo for the client, with the client's principal
-- delivery address, the payment form and type, the company and the operator. Refusals (unknown kind,
-- client or payment form) leave p_codigo null and the message in p_erro.
CREATE OR REPLACE PROCEDURE pck_gestao_web.p_gera_pedido(
  p_tipo varchar2, p_cd_cliente numeric, p_descricao varchar2, p_id numeric, p_vl_total numeric,
  p_desconto numeric, p_acrescimo numeric, p_frete numeric, p_observacao2 varchar2, p_cd_transportadora numeric,
  p_referencia varchar2, p_cd_forma_pagto numeric, p_contato varchar2, INOUT p_codigo numeric,
  INOUT p_erro varchar2, p_cd_vendedor varchar2, p_origem varchar2, p_cd_operador numeric, p_cd_categoria numeric,
  p_dinamico_cliente varchar2, p_dinamico1 varchar2, p_dinamico2 varchar2, p_cd_tipo_pagto numeric,
  p_nreg_endereco numeric, p_cd_estoque numeric, p_dt_entrega date, p_tipo_frete varchar2,
  p_nr_pedido_cliente varchar2, p_nr_documento_financeiro varchar2)
LANGUAGE plpgsql AS $$
DECLARE
  k record;
  v_endereco numeric;
BEGIN
  p_codigo := NULL;
  p_erro := COALESCE(
      pck_gestao_web.f_erro_cadastro(p_tipo, EXISTS (SELECT 1 FROM cliente WHERE cd_cliente = p_cd_cliente),
                                     'Cliente ' || COALESCE(p_cd_cliente::text, '') || ' não cadastrado.'),
      pck_gestao_web.f_erro_cadastro(p_tipo, EXISTS (SELECT 1 FROM formas_de_pagamento
                                                      WHERE cd_forma_pagto = p_cd_forma_pagto),
                                     'Forma de pagamento ' || COALESCE(p_cd_forma_pagto::text, '') || ' não cadastrada.'));
  IF p_erro IS NOT NULL THEN
    RETURN;
  END IF;
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(p_tipo);
  SELECT nreg INTO v_endereco FROM endereco_cliente
   WHERE cd_cliente = p_cd_cliente ORDER BY ao_principal DESC, nreg LIMIT 1;
  p_codigo := nextval(CASE p_tipo WHEN 'V' THEN 'seq_venda_balcao' WHEN 'O' THEN 'seq_orcamento' ELSE 'seq_cotacao' END);
  EXECUTE format('INSERT INTO %I (%I, cd_cliente, descricao, id, vl_total_informado, desconto, vl_frete,'
                 ' cd_forma_pagto, cd_tipo_pagto, cd_operador, cd_estoque, origem, cd_vendedor, dinamico_cliente,'
                 ' dinamico1, dinamico2, nr_documento_financeiro, nreg_endereco_entrega, cd_transportadora,'
                 ' dt_cotacao, aoencerramento, ao_cancelado)'
                 ' VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19,'
                 ' sysdate(), ''N'', ''N'')', k.tabela, k.chave)
    USING p_codigo, p_cd_cliente, p_descricao, p_id, p_vl_total, COALESCE(p_desconto, 0), COALESCE(p_frete, 0),
          p_cd_forma_pagto, p_cd_tipo_pagto, p_cd_operador, p_cd_estoque, p_origem, p_cd_vendedor, p_dinamico_cliente,
          p_dinamico1, p_dinamico2, p_nr_documento_financeiro, COALESCE(p_nreg_endereco, v_endereco),
          NULLIF(p_cd_transportadora, 0);
END;
$$;

-- One product line; refuses an unknown product or document.
CREATE OR REPLACE PROCEDURE pck_gestao_web.p_gera_itens_pedido(
  p_tipo varchar2, p_codigo numeric, p_cd_produto varchar2, p_quantidade numeric, p_vl_unitario numeric,
  p_desconto numeric, p_acrescimo numeric, p_agenciamento numeric, p_info_agenciamento numeric,
  INOUT p_erro varchar2, p_origem varchar2, p_cd_contrato numeric, p_nreg_escalonado numeric,
  p_vl_unitario_escalonado numeric, p_observacao varchar2, p_tp_contrato varchar2)
LANGUAGE plpgsql AS $$
DECLARE
  k record;
  p record;
BEGIN
  SELECT * INTO p FROM produto WHERE cd_produto = p_cd_produto;
  p_erro := pck_gestao_web.f_erro_cadastro(p_tipo, FOUND,
                                           'Produto ' || COALESCE(p_cd_produto::text, '') || ' não cadastrado.');
  IF p_erro IS NOT NULL THEN
    RETURN;
  END IF;
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(p_tipo);
  EXECUTE format('INSERT INTO %I (nreg, %I, cd_produto, %I, vl_unitario, vl_desconto, vl_acrescimo, vl_agenciamento,'
                 ' vl_info_agenciamento, peso_total, item_rejeitado, origem, cd_contrato, nreg_escalonado,'
                 ' vl_unitario_escalonado, observacao, tp_contrato)'
                 ' VALUES (nextval(''seq_nreg_item''), $1, $2, $3, $4, $5, $6, $7, $8, $3 * $9, ''N'', $10, $11,'
                 ' $12, $13, $14, $15)', k.pecas, k.chave, k.qtd)
    USING p_codigo, p_cd_produto, p_quantidade, p_vl_unitario, COALESCE(p_desconto, 0), COALESCE(p_acrescimo, 0),
          NULLIF(p_agenciamento, 0), NULLIF(p_info_agenciamento, 0), COALESCE(p.peso, 0), p_origem, p_cd_contrato,
          p_nreg_escalonado, p_vl_unitario_escalonado, p_observacao, p_tp_contrato;
END;
$$;

-- One service line. Position 7 brings the contract type in and takes the error text out (null on
-- success).
CREATE OR REPLACE PROCEDURE pck_gestao_web.p_gera_itens_servico(
  p_tipo varchar2, p_codigo numeric, p_cd_servico numeric, p_quantidade numeric, p_vl_unitario numeric,
  p_cd_contrato numeric, p_observacao varchar2, INOUT p_tp_contrato_erro varchar2)
LANGUAGE plpgsql AS $$
DECLARE
  k record;
  v_tp_contrato text := p_tp_contrato_erro;
BEGIN
  p_tp_contrato_erro := pck_gestao_web.f_erro_cadastro(
      p_tipo, EXISTS (SELECT 1 FROM servico WHERE cd_servico = p_cd_servico),
      'Serviço ' || COALESCE(p_cd_servico::text, '') || ' não cadastrado.');
  IF p_tp_contrato_erro IS NOT NULL THEN
    RETURN;
  END IF;
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(p_tipo);
  IF p_tipo = 'V' THEN
    INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_servico, qtd_produto, vl_unitario, vl_total, origem,
                                    cd_contrato, observacao, tp_contrato)
    VALUES (nextval('seq_nreg_item'), p_codigo, p_cd_servico, p_quantidade, p_vl_unitario,
            round(p_quantidade * p_vl_unitario, 2), 'M', p_cd_contrato, p_observacao, v_tp_contrato);
    RETURN;
  END IF;
  EXECUTE format('INSERT INTO %I (nreg, %I, cd_servico, quantidade, vl_unitario, vl_total, vl_desconto, vl_acrescimo,'
                 ' item_rejeitado, cd_contrato, observacao, tp_contrato)'
                 ' VALUES (nextval(''seq_nreg_item''), $1, $2, $3, $4, round($3 * $4, 2), 0, 0, ''N'', $5, $6, $7)',
                 k.servicos, k.chave)
    USING p_codigo, p_cd_servico, p_quantidade, p_vl_unitario, p_cd_contrato, p_observacao, v_tp_contrato;
END;
$$;

-- Deletes every line of a document (before the upload generates them again).
CREATE OR REPLACE PROCEDURE pck_gestao_web.p_exclui_itens_pedido(p_tipo varchar2, p_codigo numeric, p_zero numeric)
LANGUAGE plpgsql AS $$
DECLARE
  k record;
BEGIN
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(p_tipo);
  IF k.tabela IS NULL THEN
    RETURN;
  END IF;
  EXECUTE format('DELETE FROM %I WHERE %I = $1', k.pecas, k.chave) USING p_codigo;
  EXECUTE format('DELETE FROM %I WHERE %I = $1', k.servicos, k.chave) USING p_codigo;
END;
$$;

-- Surcharge grid: each product line gets the payment form's percentage of its value as surcharge.
CREATE OR REPLACE PROCEDURE p_atualiza_grade_acrescimo(p_codigo numeric, p_zero numeric, p_tabela varchar2,
                                                       p_id numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_tipo text := CASE p_tabela WHEN 'COTACAO' THEN 'C' WHEN 'COTACAO_NEW' THEN 'S' WHEN 'VENDA_BALCAO' THEN 'V'
                               WHEN 'ORCAMENTO' THEN 'O' END;
  k record;
  v_perc numeric;
BEGIN
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(v_tipo);
  IF k.tabela IS NULL THEN
    RAISE EXCEPTION 'Tabela de acréscimo inválida: %', p_tabela;
  END IF;
  EXECUTE format('SELECT COALESCE(f.perc_acrescimo, 0) FROM %I h JOIN formas_de_pagamento f'
                 ' ON f.cd_forma_pagto = h.cd_forma_pagto WHERE h.%I = $1', k.tabela, k.chave)
    INTO v_perc USING p_codigo;
  EXECUTE format('UPDATE %I SET vl_acrescimo = round(COALESCE(vl_unitario, 0) * COALESCE(%I, 0) * $2 / 100, 2)'
                 ' WHERE %I = $1 AND cd_produto IS NOT NULL', k.pecas, k.qtd, k.chave)
    USING p_codigo, COALESCE(v_perc, 0);
END;
$$;

-- Taxes of a document: the '-P' kinds (and the counter sale's single kind) write IPI and ICMS-ST into
-- the product lines from the product's rates, the '-S' kinds the ISS of the service lines. Each run
-- is recorded in CALCULO_IMPOSTO.
CREATE OR REPLACE PROCEDURE pck_fiscal.p_calcula_imposto(p_tipo varchar2, p_codigo numeric, p_zero numeric,
                                                         p_id numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_doc text := CASE split_part(p_tipo, '-', 1) WHEN 'COTACAO' THEN 'C' WHEN 'COTACAO_NEW' THEN 'S'
                                                WHEN 'VENDAS BALCAO' THEN 'V' WHEN 'ORCAMENTO' THEN 'O' END;
  k record;
BEGIN
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(v_doc);
  IF k.tabela IS NULL THEN
    RAISE EXCEPTION 'Tipo de imposto inválido: %', p_tipo;
  END IF;
  INSERT INTO calculo_imposto (tipo, codigo, id) VALUES (p_tipo, p_codigo, p_id);
  IF p_tipo LIKE '%-S' THEN
    EXECUTE format('UPDATE %I s SET vl_iss = round(COALESCE(s.vl_total, 0) * COALESCE(v.aliquota_iss, 0) / 100, 2)'
                   ' FROM servico v WHERE v.cd_servico = s.cd_servico AND s.%I = $1', k.servicos, k.chave)
      USING p_codigo;
  END IF;
  IF p_tipo LIKE '%-P' OR v_doc = 'V' THEN
    EXECUTE format('UPDATE %I l SET vl_ipi = round(COALESCE(l.vl_unitario, 0) * COALESCE(l.%I, 0)'
                   ' * COALESCE(p.aliquota_ipi, 0) / 100, 2),'
                   ' vl_icms_sub = round(COALESCE(l.vl_unitario, 0) * COALESCE(l.%I, 0)'
                   ' * COALESCE(p.aliquota_icms_sub, 0) / 100, 2)'
                   ' FROM produto p WHERE p.cd_produto = l.cd_produto AND l.%I = $1', k.pecas, k.qtd, k.qtd, k.chave)
      USING p_codigo;
  END IF;
END;
$$;

-- Instalments: the document's net total (plus freight) split over the payment form's instalments, the
-- first on p_dt_entrada, the others every INTERVALO days.
CREATE OR REPLACE PROCEDURE pck_financeiro.p_gera_vencimento(
  p_cd_forma_pagto numeric, p_cd_tipo_pagto numeric, p_dt_entrada varchar2, p_cd_transportadora varchar2,
  p_vl_frete numeric, p_codigo numeric, p_zero numeric, p_tipo varchar2)
LANGUAGE plpgsql AS $$
DECLARE
  k record;
  f record;
  v_total numeric;
  v_parcela numeric;
  v_n integer;
BEGIN
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(p_tipo);
  SELECT * INTO f FROM formas_de_pagamento WHERE cd_forma_pagto = p_cd_forma_pagto;
  IF k.tabela IS NULL OR NOT FOUND THEN
    RAISE EXCEPTION 'Forma de pagamento % não cadastrada.', p_cd_forma_pagto;
  END IF;
  EXECUTE format('SELECT COALESCE(vl_total_liquido, 0) FROM %I WHERE %I = $1', k.tabela, k.chave)
    INTO v_total USING p_codigo;
  DELETE FROM vencimento_pedido WHERE tipo_pedido = p_tipo AND codigo = p_codigo;
  v_n := GREATEST(COALESCE(f.qtd_parcelas, 1), 1)::integer;
  v_parcela := round(v_total / v_n, 2);
  FOR i IN 1 .. v_n LOOP
    INSERT INTO vencimento_pedido (tipo_pedido, codigo, parcela, dt_vencimento, valor, cd_tipo_pagto,
                                   cd_transportadora, vl_frete)
    VALUES (p_tipo, p_codigo, i, to_date(p_dt_entrada, 'DD/MM/YYYY') + (i - 1) * COALESCE(f.intervalo, 30),
            CASE WHEN i = v_n THEN v_total - v_parcela * (v_n - 1) ELSE v_parcela END, p_cd_tipo_pagto,
            NULLIF(p_cd_transportadora, '')::numeric, p_vl_frete);
  END LOOP;
END;
$$;

-- Closes an order.
CREATE OR REPLACE PROCEDURE pck_gestao_web.p_encerra_pedido(p_tipo varchar2, p_codigo numeric, p_zero numeric)
LANGUAGE plpgsql AS $$
DECLARE
  k record;
BEGIN
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(p_tipo);
  EXECUTE format('UPDATE %I SET aoencerramento = ''S'', dt_encerramento = sysdate() WHERE %I = $1', k.tabela, k.chave)
    USING p_codigo;
END;
$$;

-- Notice to the operator the parameter p_chave names that a proposal became an order.
CREATE OR REPLACE PROCEDURE pck_mobile.p_envia_mensagem_aviso_mobile(
  p_codigo numeric, p_cd_operador numeric, p_mensagem varchar2, p_tipo varchar2, p_chave varchar2,
  p_cd_cliente numeric)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO mensagem_aviso_mobile (codigo, cd_operador, cd_operador_aviso, mensagem, tipo, cd_cliente)
  VALUES (p_codigo, p_cd_operador, f_verifica_parametro(p_chave), p_mensagem, p_tipo, p_cd_cliente);
END;
$$;

-- Cancels a document: refuses an unknown, closed or already cancelled one; error output null on
-- success.
CREATE OR REPLACE PROCEDURE pck_gestao_web.p_cancela_pedido(
  p_tipo varchar2, p_codigo varchar2, p_seq varchar2, p_status varchar2, p_observacao varchar2,
  p_cd_operador varchar2, INOUT p_erro varchar2)
LANGUAGE plpgsql AS $$
DECLARE
  k record;
  h record;
  v_achou integer;
BEGIN
  p_erro := NULL;
  SELECT * INTO k FROM pck_gestao_web.f_tabela_pedido(p_tipo);
  IF k.tabela IS NULL OR p_codigo IS NULL OR p_codigo::text !~ '^[0-9]+$' THEN
    p_erro := 'Pedido não encontrado.';
    RETURN;
  END IF;
  EXECUTE format('SELECT aoencerramento, ao_cancelado FROM %I WHERE %I = $1', k.tabela, k.chave)
    INTO h USING p_codigo::numeric;
  GET DIAGNOSTICS v_achou = ROW_COUNT;
  IF v_achou = 0 THEN
    p_erro := 'Pedido não encontrado.';
  ELSIF h.ao_cancelado = 'S' THEN
    p_erro := 'Pedido já cancelado.';
  ELSIF h.aoencerramento = 'S' THEN
    p_erro := 'Pedido encerrado não pode ser cancelado.';
  ELSE
    EXECUTE format('UPDATE %I SET ao_cancelado = ''S'', cd_status = $2, observacao = $3, cd_operador = $4'
                   ' WHERE %I = $1', k.tabela, k.chave)
      USING p_codigo::numeric, NULLIF(p_status, '')::numeric, p_observacao, NULLIF(p_cd_operador, '')::numeric;
  END IF;
END;
$$;
