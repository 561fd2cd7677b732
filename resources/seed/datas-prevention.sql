-- Main file "Datas.ABS": reference rows of the prevention tables (current
-- layout only).

-- Prevention types.
INSERT INTO TypePrevention (TP_COMPTEUR, TP_NOM)
VALUES
  (1, 'Médecine du travail'),
  (2, 'Surveillance biologique des agents exposés'),
  (3, 'Formation et habilitation des manipulateurs'),
  (4, 'Équipements de protection individuelle'),
  (5, 'Gestion des déchets cytotoxiques'),
  (6, 'Conduite à tenir en cas d''exposition accidentelle'),
  (7, 'Contrôles d''environnement (air, surfaces)'),
  (8, 'Nettoyage et décontamination');

-- Prevention staff of the example simulation (calculation 2).
INSERT INTO Prevention (PR_COMPTEUR, PR_CALCUL, PR_TYPE, PR_NOM, PR_POURCENTAGE)
VALUES
  (1, 2, 11, 'Bionettoyage', 50),
  (2, 2, 6, 'Cadre du secteur', 20);

-- Types selected for the first prevention line: "Nettoyage et
-- décontamination" (8) and "Gestion des déchets cytotoxiques" (5).
INSERT INTO PreventionDetail (PD_COMPTEUR, PD_PREVENTION, PD_QUALITE, PD_POURCENTAGE)
VALUES
  (1, 1, 8, 0),
  (2, 1, 5, 0);
