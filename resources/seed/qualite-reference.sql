-- Quality file "Qualite.ABS": reference rows delivered with the program.
-- Also loaded into the older layout: only tables present in both layouts.
-- Keys are given so that the links between lists read plainly.

-- Parameter categories (1 peracetic acid, 2 automaton, 3 tightness, 4 elimination,
-- 5 sterility, 6 maintenance, 7 controlled-atmosphere zone, 8 air flow).
INSERT INTO Categorie (CA_COMPTEUR, CA_NOM)
VALUES
  (1, 'Acide péracétique'),
  (2, 'Automate'),
  (3, 'Étanchéité et pression'),
  (4, 'Élimination des déchets'),
  (5, 'Stérilité'),
  (6, 'Maintenance'),
  (7, 'ZAC'),
  (8, 'Flux d''air');

-- Items of each category; each list ends with "Autre".
INSERT INTO Parametres (PA_COMPTEUR, PA_NOM, PA_CATEGORIE, PA_ADMIN)
VALUES
  (1, 'Cycle de stérilisation non conforme', 1, 1),
  (2, 'Concentration insuffisante', 1, 1),
  (3, 'Indicateur chimique non viré', 1, 1),
  (4, 'Fuite ou odeur d''acide péracétique', 1, 1),
  (5, 'Autre', 1, 1),
  (6, 'Erreur de pesée gravimétrique', 2, 1),
  (7, 'Erreur de lecture de code-barres', 2, 1),
  (8, 'Blocage en cours de fabrication', 2, 1),
  (9, 'Balance non étalonnée', 2, 1),
  (10, 'Autre', 2, 1),
  (11, 'Gant ou manchette percé', 3, 1),
  (12, 'Test de fuite non conforme', 3, 1),
  (13, 'Alarme de surpression ou de dépression', 3, 1),
  (14, 'Autre', 3, 1),
  (15, 'Erreur de tri des déchets', 4, 1),
  (16, 'Conteneur plein', 4, 1),
  (17, 'Déversement accidentel', 4, 1),
  (18, 'Exposition du personnel', 4, 1),
  (19, 'Autre', 4, 1),
  (20, 'Prélèvement d''air positif', 5, 1),
  (21, 'Boîte de sédimentation positive', 5, 1),
  (22, 'Gélose contact positive', 5, 1),
  (23, 'Empreinte de gant positive', 5, 1),
  (24, 'Test de remplissage aseptique non conforme', 5, 1),
  (25, 'Autre', 5, 1),
  (26, 'Maintenance préventive en retard', 6, 1),
  (27, 'Panne', 6, 1),
  (28, 'Intervention non tracée', 6, 1),
  (29, 'Autre', 6, 1),
  (30, 'Comptage particulaire hors classe', 7, 1),
  (31, 'Température ou hygrométrie hors plage', 7, 1),
  (32, 'Différentiel de pression hors limite', 7, 1),
  (33, 'Bionettoyage non tracé', 7, 1),
  (34, 'Habillage non conforme', 7, 1),
  (35, 'Autre', 7, 1),
  (36, 'Débit hors spécification', 8, 1),
  (37, 'Filtre HEPA colmaté', 8, 1),
  (38, 'Test d''intégrité du filtre non conforme', 8, 1),
  (39, 'Autre', 8, 1);

-- Decisions (keys 1, 2 and 3 are used by the printed stage tree).
INSERT INTO Decision (DE_COMPTEUR, DE_NOM)
VALUES
  (1, 'Préparation détruite'),
  (2, 'Préparation administrée'),
  (3, 'Préparation recyclée'),
  (4, 'Préparation refaite'),
  (5, 'Préparation mise en quarantaine'),
  (6, 'Préparation libérée avec dérogation'),
  (7, 'Prescripteur informé');

-- Stages, their points and the points' descriptions with their standard
-- decision (0 = none).
INSERT INTO Etape (ET_COMPTEUR, ET_NOM, ET_MASQUER)
VALUES
  (1, 'Prescription', 0),
  (2, 'Validation pharmaceutique', 0),
  (3, 'Préparation du panier', 0),
  (4, 'Stérilisation du matériel', 0),
  (5, 'Fabrication', 0),
  (6, 'Contrôle', 0),
  (7, 'Étiquetage et conditionnement', 0),
  (8, 'Libération', 0),
  (9, 'Transport', 0),
  (10, 'Administration', 0),
  (11, 'Élimination', 0);

INSERT INTO Point (PO_COMPTEUR, PO_NOM, PO_ETAPE, PO_MASQUER)
VALUES
  (1, 'Protocole', 1, 0),
  (2, 'Données du patient', 1, 0),
  (3, 'Dose prescrite', 1, 0),
  (4, 'Analyse de l''ordonnance', 2, 0),
  (5, 'Accord de fabrication', 2, 0),
  (6, 'Flacons', 3, 0),
  (7, 'Solvants et dispositifs', 3, 0),
  (8, 'Cycle du sas', 4, 0),
  (9, 'Reconstitution', 5, 0),
  (10, 'Prélèvement', 5, 0),
  (11, 'Contenant final', 5, 0),
  (12, 'Contrôle gravimétrique', 6, 0),
  (13, 'Contrôle analytique', 6, 0),
  (14, 'Étiquette', 7, 0),
  (15, 'Emballage', 7, 0),
  (16, 'Libération', 8, 0),
  (17, 'Acheminement', 9, 0),
  (18, 'Conditions', 9, 0),
  (19, 'Patient', 10, 0),
  (20, 'Voie et débit', 10, 0),
  (21, 'Retour', 11, 0);

INSERT INTO Description (DE_COMPTEUR, DE_NOM, DE_POINT, DE_MASQUER, DE_DECISION)
VALUES
  (1, 'Protocole erroné', 1, 0, 1),
  (2, 'Cycle ou jour de cure erroné', 1, 0, 1),
  (3, 'Poids ou surface corporelle non actualisé', 2, 0, 3),
  (4, 'Bilan biologique absent', 2, 0, 0),
  (5, 'Erreur de dose prescrite', 3, 0, 1),
  (6, 'Doublon de prescription', 3, 0, 1),
  (7, 'Validation omise', 4, 0, 1),
  (8, 'Dose cumulée dépassée', 4, 0, 1),
  (9, 'Accord de fabrication absent', 5, 0, 3),
  (10, 'Mauvais flacon ou mauvais dosage', 6, 0, 3),
  (11, 'Flacon périmé', 6, 0, 1),
  (12, 'Mauvais solvant préparé', 7, 0, 3),
  (13, 'Dispositif manquant', 7, 0, 0),
  (14, 'Cycle incomplet', 8, 0, 3),
  (15, 'Matériel non stérilisé', 8, 0, 3),
  (16, 'Erreur de solvant de reconstitution', 9, 0, 1),
  (17, 'Erreur de volume de reconstitution', 9, 0, 1),
  (18, 'Erreur de volume prélevé', 10, 0, 1),
  (19, 'Erreur de molécule', 10, 0, 1),
  (20, 'Bulle ou particule visible', 10, 0, 1),
  (21, 'Fuite de poche', 11, 0, 1),
  (22, 'Poche percée', 11, 0, 1),
  (23, 'Contamination suspectée', 11, 0, 1),
  (24, 'Écart de masse supérieur à 5 %', 12, 0, 1),
  (25, 'Écart de dose supérieur à 15 %', 13, 0, 1),
  (26, 'Contrôle non réalisé', 13, 0, 0),
  (27, 'Étiquette erronée', 14, 0, 3),
  (28, 'Étiquette absente', 14, 0, 3),
  (29, 'Erreur de patient sur l''étiquette', 14, 0, 1),
  (30, 'Sachet non scellé', 15, 0, 3),
  (31, 'Libération sans contrôle', 16, 0, 0),
  (32, 'Préparation non conforme libérée', 16, 0, 0),
  (33, 'Retard de livraison', 17, 0, 2),
  (34, 'Mauvais service destinataire', 17, 0, 2),
  (35, 'Rupture de la chaîne du froid', 18, 0, 1),
  (36, 'Casse', 18, 0, 1),
  (37, 'Erreur de patient', 19, 0, 0),
  (38, 'Erreur de voie d''administration', 20, 0, 0),
  (39, 'Erreur de débit', 20, 0, 0),
  (40, 'Extravasation', 20, 0, 0),
  (41, 'Poche non administrée', 21, 0, 3),
  (42, 'Erreur de tri des déchets', 21, 0, 0);

-- Hospital services.
INSERT INTO Service (SE_COMPTEUR, SE_NOM)
VALUES
  (1, 'Oncologie médicale'),
  (2, 'Hôpital de jour d''oncologie'),
  (3, 'Hématologie clinique'),
  (4, 'Hématologie greffe'),
  (5, 'Oncologie thoracique'),
  (6, 'Hépato-gastro-entérologie'),
  (7, 'Gynécologie'),
  (8, 'Urologie'),
  (9, 'Dermatologie'),
  (10, 'ORL'),
  (11, 'Neuro-oncologie'),
  (12, 'Médecine interne'),
  (13, 'Néphrologie'),
  (14, 'Pédiatrie onco-hématologie'),
  (15, 'Chirurgie digestive'),
  (16, 'Radiothérapie'),
  (17, 'Hospitalisation à domicile'),
  (18, 'Essais cliniques'),
  (19, 'Établissement client');

-- Users (roles).
INSERT INTO Utilisateur (UT_COMPTEUR, UT_NOM)
VALUES
  (1, 'Pharmacien responsable'),
  (2, 'Pharmacien adjoint'),
  (3, 'Interne en pharmacie'),
  (4, 'Préparateur'),
  (5, 'Cadre de santé');
