-- Main file "Datas.ABS": prevention lines of the example simulation (current
-- layout only; the prevention types are in datas-typeprevention.sql).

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
