-- Main file "Datas.ABS": reference rows delivered with the program.
-- Also loaded into the older layout: only tables present in both layouts.

-- The establishment, as after a reset: not registered, kind "Public".
INSERT INTO Etablissement (ET_COMPTEUR, ET_ID, ET_NOM, ET_TYPE, ET_REFERENT, ET_MAIL, ET_CP,
                           ET_VILLE, ET_PREP_ETA, ET_PREP_EXT, ET_CTRL_ETA, ET_CTRL_EXT)
VALUES (1, 0, NULL, 'Public', NULL, NULL, NULL, NULL, 1, 1, 1, 1);

-- The user-club page.
INSERT INTO Texte (TE_COMPTEUR, TE_CLUB) VALUES (1,
'<html><body>
<h2>Bienvenue dans le club des utilisateurs</h2>
<p>Le club réunit les unités de préparation centralisée des cytotoxiques qui utilisent ce programme. Il permet aux pharmaciens de comparer leurs pratiques et de faire évoluer l''outil ensemble.</p>
<h3>À quoi sert le club ?</h3>
<ul>
<li><b>Partager les données de coût</b> entre unités, afin de situer le coût de vos préparations par rapport à celui d''unités comparables ;</li>
<li><b>Proposer des améliorations</b> du programme et de ses listes de référence ;</li>
<li><b>Signaler les problèmes</b> rencontrés lors de son utilisation.</li>
</ul>
<h3>Utilisation des données partagées</h3>
<p>Les données de votre établissement ne sont utilisées qu''avec son accord. Elles ne quittent votre poste que lorsque vous les envoyez vous-même, après enregistrement de l''établissement, avec le bouton d''envoi de la base de données situé en bas de la fenêtre.</p>
<h3>Modification de ce texte</h3>
<p>Le bouton <b>« Modifier »</b> placé sous ce texte est réservé à l''administrateur : il permet de mettre à jour cette page après saisie du mot de passe.</p>
</body></html>');

-- The establishment's own calculation, empty.
INSERT INTO Calcul (CA_COMPTEUR, CA_TYPE, CA_TITRE, CA_DESCRIPTIF, CA_VEROUILLE, CA_PASSE,
                    CA_GRILLE, CA_PREP_ETA, CA_PREP_EXT, CA_CTRL_ETA, CA_CTRL_EXT,
                    CA_FT_SURFACE, CA_FT_DECONTAMINATION, CA_FT_COMPTAGE, CA_FT_DECHET,
                    CA_FT_ISOLATEUR, CA_FT_HOTTE, CA_FT_AUTOMATE, CA_FT_PREPARATION,
                    CA_FT_CONTROLE, CA_FT_HYGIENE, CA_FT_TRANSPORT, CA_FT_EXTERNALISATION)
VALUES (1, 'C', 'Calcul de l''établissement', NULL, 0, NULL,
        0, 0, 0, 0, 0,
        0, 0, 0, 0,
        0, 0, 0, 0,
        0, 0, 0, 0);

-- A worked example that the user can study, then delete.
INSERT INTO Calcul (CA_COMPTEUR, CA_TYPE, CA_TITRE, CA_DESCRIPTIF, CA_VEROUILLE, CA_PASSE,
                    CA_GRILLE, CA_PREP_ETA, CA_PREP_EXT, CA_CTRL_ETA, CA_CTRL_EXT,
                    CA_FT_SURFACE, CA_FT_DECONTAMINATION, CA_FT_COMPTAGE, CA_FT_DECHET,
                    CA_FT_ISOLATEUR, CA_FT_HOTTE, CA_FT_AUTOMATE, CA_FT_PREPARATION,
                    CA_FT_CONTROLE, CA_FT_HYGIENE, CA_FT_TRANSPORT, CA_FT_EXTERNALISATION)
VALUES (2, 'S', 'Exemple : unité de 12 000 préparations par an',
        'Exemple chiffré d''une unité de préparation d''un établissement public équipée de deux isolateurs, qui réalise 12 000 préparations par an. Étudiez-le, comparez-le à votre propre calcul puis supprimez-le lorsqu''il ne vous est plus utile.',
        0, NULL,
        0, 12000, 0, 0, 0,
        80, 4000, 6000, 9000,
        30000, 0, 0, 50000,
        6000, 4000, 3000, 0);

-- Equipment of the example: type, name, preparations, acquisition,
-- maintenance, yearly amortisation, years in operation, years chosen.
INSERT INTO Materiel (MA_COMPTEUR, MA_CALCUL, MA_TYPE, MA_NOM, MA_NBRE_PREP, MA_CT_ACQUISITION,
                      MA_CT_MAINTENANCE, MA_CT_AMORTISSEMENT, MA_AN_FONCT, MA_AN_CHOIX)
VALUES
  (1, 2, 'I', 'Isolateur 4 gants n° 1', 6000, 140000, 12000, 14000, 3, 10),
  (2, 2, 'I', 'Isolateur 4 gants n° 2', 6000, 140000, 12000, 14000, 3, 10),
  (3, 2, 'L', 'Logiciel de prescription et de fabrication', 0, 60000, 8000, 12000, 2, 5),
  (4, 2, 'M', 'Balance de contrôle gravimétrique', 0, 15000, 1000, 3000, 1, 5),
  (5, 2, 'T', 'Centrale de traitement de l''air', 0, 200000, 10000, 13333.33, 4, 15),
  (6, 2, 'P', 'Armoire ventilée de stockage', 0, 8000, 500, 1000, 2, 8);

-- National salary grid (posts numbered 1 to 13).
INSERT INTO Salaire (SA_COMPTEUR, SA_POSTE, SA_PUBLIC, SA_PRIVE, SA_ESPIC,
                     SA_SALAIRE_PUBLIC, SA_SALAIRE_PRIVE, SA_SALAIRE_ESPIC)
VALUES
  (1, 'Pharmacien PH', 1, 0, 1, 125000, 0, 121000),
  (2, 'Pharmacien assistant', 1, 0, 1, 70000, 0, 68000),
  (3, 'Pharmacien gérant', 0, 1, 0, 0, 90000, 0),
  (4, 'Pharmacien adjoint', 0, 1, 1, 0, 80000, 78000),
  (5, 'Interne pharmacie', 1, 0, 1, 36000, 0, 36000),
  (6, 'Cadre de santé', 1, 1, 1, 70000, 62000, 68000),
  (7, 'Préparateur PPH', 1, 1, 1, 55000, 48000, 53000),
  (8, 'Technicien labo', 1, 1, 1, 55000, 48000, 53000),
  (9, 'Aide-soignant', 1, 1, 1, 50000, 43000, 48000),
  (10, 'Agent stérilisation', 1, 1, 1, 44000, 38000, 42000),
  (11, 'Agent serv. hosp.', 1, 1, 1, 40000, 35000, 39000),
  (12, 'Secrétaire', 1, 1, 1, 46000, 40000, 44000),
  (13, 'Coursier', 1, 1, 1, 38000, 33000, 37000);

-- Staff of the example: post (SA_COMPTEUR), name, full-time share.
INSERT INTO Personnel (PE_COMPTEUR, PE_CALCUL, PE_TYPE, PE_NOM, PE_POURCENTAGE)
VALUES
  (1, 2, 1, 'Pharmacien responsable', 100),
  (2, 2, 1, 'Pharmacien adjoint', 50),
  (3, 2, 5, 'Interne', 100),
  (4, 2, 7, 'Préparateur 1', 100),
  (5, 2, 7, 'Préparateur 2', 100),
  (6, 2, 7, 'Préparateur 3', 100),
  (7, 2, 7, 'Préparateur 4', 100),
  (8, 2, 7, 'Préparateur 5', 50);

INSERT INTO Controle (CO_COMPTEUR, CO_CALCUL, CO_TYPE, CO_NOM, CO_POURCENTAGE)
VALUES (1, 2, 7, 'Préparateur contrôle', 50);

-- Environment prices, per m² and per year.
INSERT INTO Environnement (EN_COMPTEUR, EN_NOM, EN_PRIX)
VALUES
  (1, 'électricité', 10.75),
  (2, 'chauffage', 23.05),
  (3, 'eau', 3.50);

-- Cost categories.
INSERT INTO TypeCout (TC_COMPTEUR, TC_NOM, TC_DEFINITION, TC_CATEGORIE)
VALUES
  (1, 'Amortissements et investissements',
   'Achat des équipements et aménagement des locaux, répartis sur leur durée d''utilisation.', 'AI'),
  (2, 'Achats et entretien',
   'Consommables, maintenance et entretien des équipements.', 'AE'),
  (3, 'Charges d''exploitation',
   'Fonctionnement courant de l''unité : énergie, contrôles, transport, élimination des déchets.', 'CE'),
  (4, 'Charges de personnel',
   'Coût employeur du personnel de préparation, de contrôle et de prévention.', 'CP');
