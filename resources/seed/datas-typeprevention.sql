-- Main file "Datas.ABS": the prevention types delivered with the program. Also
-- loaded by the upgrade when it creates the table in an older file.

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
