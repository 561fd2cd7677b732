-- Quality file "Qualite.ABS", older layout: rows of a register in use
-- (non-conformities with their steps, observation periods).

INSERT INTO NonConformite (NC_NUMERO, NC_DATE, NC_SAISI_PAR, NC_PERSONNE, NC_COMMENTAIRE,
                           NC_EQ_ISOLATEUR, NC_EQ_STERILITE, NC_EQ_ACIDE, NC_EQ_ACIDE_AUTRE,
                           NC_ORDONNANCIER, NC_SERVICE)
VALUES
  (1, '2019-03-04', 1, 'Préparateur A', 'Poche fuyante constatée au contrôle visuel.',
   'Isolateur 1', NULL, NULL, NULL, '2019-0412', 1),
  (2, '2019-03-18', 4, 'Préparateur B', NULL,
   'Isolateur 1', 20, 5, 'Odeur persistante après le cycle', '2019-0587', 3),
  (3, '2019-05-02', 2, 'Interne', 'Dose recalculée avec le poids du jour.',
   NULL, NULL, NULL, NULL, '2019-0901', 2);

INSERT INTO NonConformite (NC_NUMERO, NC_DATE, NC_SAISI_PAR, NC_PERSONNE, NC_HO_HOTTE,
                           NC_HO_FLUX, NC_HO_FLUX_AUTRE, NC_EN_ZAC, NC_EN_DATE, NC_EN_LECTURE,
                           NC_EN_LOCALISATION, NC_SERVICE)
VALUES
  (4, '2019-06-11', 1, 'Cadre de santé', 'Hotte 2', 36, NULL, 30, '2019-06-10', 5,
   'Sas d''entrée', 16);

INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION,
                                 EN_DESCRIPTION_AUTRE, EN_DECISION, EN_GR_PATIENT,
                                 EN_GR_PERSONNEL, EN_GR_PROCESS)
VALUES
  (1, 5, 11, 21, NULL, 1, 2, 1, 2),
  (1, 6, 12, 24, NULL, 4, 1, 0, 1),
  (2, 4, 8, 14, NULL, 3, 0, 1, 2),
  (3, 1, 2, 3, NULL, 3, 2, 0, 1),
  (4, 0, 0, 0, 'Contrôle d''environnement hors limite', 5, 0, 0, 2);

INSERT INTO Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, PE_PCT_NC)
VALUES
  ('2019-01-01', '2019-03-31', 2100, 2, 0.095),
  ('2019-04-01', '2019-06-30', 2250, 2, 0.089),
  ('2019-07-01', NULL, NULL, 0, 0);
