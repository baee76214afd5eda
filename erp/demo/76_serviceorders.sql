-- Demo data for service orders: technician 2 (Bruno Lima, who sees only the services appropriated to
-- him) with services of two open quotations, an older quotation and a budget, his open appropriations
-- with hour records, one customer signature, and the equipment of each quotation. Images the upload
-- writes go under CAMINHO_IMAGEM_SERVICO (C:\ERP\Uploads\Servicos), which scripts/demo.sh maps into the
-- demo's state folder and fills from erp/demo/uploads/ (the stored signature of appropriation 97701).
-- Operator 2 comes from the access demo data; every other code is this file's own.

INSERT INTO parametro (chave, ds_parametro, valor)
VALUES ('CAMINHO_IMAGEM_SERVICO', 'Pasta das imagens de serviço', 'C:\ERP\Uploads\Servicos'),
       ('TRABALHA_APROPRIACAO_STATUS', 'Apropriação depende do status da cotação', 'N'),
       ('PAR_APROVADO_COT', 'Status de cotação aprovada', '5'),
       ('AO_UTILIZA_HR_FRAC', 'Horas em fração decimal', 'N');

INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido)
VALUES (9771, 'Clínica', 'Bem Estar', 'Clínica Bem Estar'), (9772, 'Hotel', 'Vale Verde', NULL);
INSERT INTO endereco (nreg, cd_cliente, ds_endereco, nr_endereco, bairro, cep, cidade, estado, tp_endereco)
VALUES (97701, 9771, 'Av. Orosimbo Maia', '1200', 'Cambuí', '13024-045', 'Campinas', 'SP', 'E'),
       (97702, 9772, 'Estrada do Vale', '500', 'Joaquim Egídio', '13108-000', 'Campinas', 'SP', 'C');
INSERT INTO contato (nreg, cd_cliente, no_contato, telefone)
VALUES (97701, 9771, 'Dra. Helena', '(19) 3255-7700'), (97702, 9772, 'Sr. Osvaldo', '(19) 3298-1200');

-- An index of their own, which no operator sells from (the sales lists stay as they were).
INSERT INTO indice (cd_indice, ds_indice) VALUES (97701, 'Climatização');
INSERT INTO servico (cd_servico, cd_indice, ds_servico, ativo, ao_muda_status_controle)
VALUES (97701, 97701, 'Instalação de ar-condicionado split', 'S', 'N'),
       (97702, 97701, 'Manutenção preventiva de ar-condicionado', 'S', 'N');
INSERT INTO servico_operador (cd_servico, cd_operador) VALUES (97701, 2), (97702, 2);

-- Quotation 97701 (two services) and 97702 (one); an older quotation 97710 and a budget 97720.
INSERT INTO cotacao_new (cd_cotacao, dt_cotacao, cd_cliente, id, aoencerramento, ao_cancelado, observacao, placa,
                         cd_contato, nreg_endereco_entrega, nreg_endereco_icms)
VALUES (97701, DATE '2026-12-08', 9771, 1, 'N', 'N', 'Acesso pela garagem', 'FGH2J34', 97701, 97701, NULL),
       (97702, DATE '2026-12-09', 9772, 1, 'N', 'N', NULL, NULL, 97702, NULL, 97702);
INSERT INTO servicos_cotacao_new (nreg, cd_cotacao, cd_sequencia, cd_servico, qtd_horas, observacao, dt_previsao)
VALUES (97711, 97701, 1, 97701, 2.5, 'Duas evaporadoras na sala de espera', DATE '2026-12-15'),
       (97712, 97701, 2, 97702, 1, NULL, NULL),
       (97713, 97702, 1, 97702, 1.5, NULL, DATE '2026-12-16');
INSERT INTO cotacao (cd_cotacao, cd_cliente, aoencerramento, placa, cd_contato, nreg_endereco_entrega)
VALUES (97710, 9771, 'N', NULL, 97701, 97701);
INSERT INTO servicos_cotacao (nreg, cd_cotacao, cd_sequencia, cd_servico, qtd_horas, dt_previsao)
VALUES (97721, 97710, 1, 97702, 3, DATE '2026-12-18');
INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, aoencerramento, cd_contato, nreg_endereco_icms)
VALUES (97720, 1, 9772, 'N', 97702, 97702);
INSERT INTO servicos_orcamento (nreg, cd_orcamento, cd_sequencia, cd_servico, qtd_horas)
VALUES (97731, 97720, 1, 97701, 4);

-- Bruno's open appropriations: 97701 with the customer's signature and two hour records (the second
-- still running), 97702 not started, 97703 on the older quotation, 97704 on the budget. Service row
-- 97712 has none: he does not see it until the demo's upload creates one.
INSERT INTO apro_serv_orc (cd_serv_apro_orc, nreg, cd_operador, tipo, ao_encerrado, dt_ini_prev, dt_fim_prev,
                           prometido, imagem_assinatura, observacao_operador)
VALUES (97701, 97711, 2, 'S', 'N', TIMESTAMP '2026-12-15 08:00:00', TIMESTAMP '2026-12-15 10:30:00', 'N',
        'Apropriacoes\Assinatura\AssinaturaOS_97701.jpg', 'Cliente pediu para instalar antes das 10h'),
       (97702, 97713, 2, 'S', 'N', TIMESTAMP '2026-12-16 14:00:00', TIMESTAMP '2026-12-16 15:30:00', 'N', NULL, NULL),
       (97703, 97721, 2, 'C', 'N', TIMESTAMP '2026-12-18 08:00:00', TIMESTAMP '2026-12-18 11:00:00', 'N', NULL, NULL),
       (97704, 97731, 2, 'O', 'N', TIMESTAMP '2026-12-19 09:00:00', TIMESTAMP '2026-12-19 13:00:00', 'N', NULL, NULL);
INSERT INTO hora_trab_serv_orc (nreg, cd_serv_apro_orc, hora_ini, hora_fim, latitude_ini, longitude_ini, latitude_fim,
                                longitude_fim, forma_ini, forma_fim, justificativa)
VALUES (97701, 97701, TIMESTAMP '2026-12-15 08:05:00', TIMESTAMP '2026-12-15 09:40:00', '-22.8945', '-47.0512',
        '-22.8945', '-47.0512', 'A', 'A', 'Primeira evaporadora'),
       (97702, 97701, TIMESTAMP '2026-12-15 10:10:00', NULL, '-22.8945', '-47.0512', NULL, NULL, 'A', NULL, NULL);

-- Equipment: a patrimony item informed for quotation 97701, a telephony set of quotation 97702.
INSERT INTO marcas (cd_marca, ds_marca) VALUES (97701, 'Springer');
INSERT INTO modelos (cd_modelo, ds_modelo) VALUES (97701, 'Xtreme Save 12000');
INSERT INTO servicos_informado_cotacao_new (nreg, cd_cliente, cd_numero_serie, cd_marca, cd_modelo)
VALUES (97701, 9771, 'SPR-12K-0042', 97701, 97701);
INSERT INTO itens_numero_serie (cd_itens_numero_serie, cd_cotacao, cd_serv_info_cot_new, defeito)
VALUES (97701, 97701, 97701, 'Instalação nova');
INSERT INTO telefonia (nreg, marca, modelo) VALUES (97701, 'Intelbras', 'TIP 200');
INSERT INTO cotacao_new_telefonia (cd_cotacao, nreg_telefonia) VALUES (97702, 97701);
