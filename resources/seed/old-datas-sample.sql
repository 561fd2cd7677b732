-- Main file "Datas.ABS", older layout: rows of a file in use (registered
-- establishment, its own calculation filled in, one more simulation).

UPDATE Etablissement
SET ET_ID = 1042, ET_NOM = 'Centre hospitalier de démonstration', ET_TYPE = 'Public',
    ET_REFERENT = 'Pharmacien responsable de l''UCPC', ET_MAIL = 'ucpc@exemple.fr',
    ET_CP = '69000', ET_VILLE = 'Lyon'
WHERE ET_COMPTEUR = 1;

UPDATE Calcul
SET CA_PREP_ETA = 8000, CA_FT_SURFACE = 60, CA_FT_DECONTAMINATION = 3000,
    CA_FT_COMPTAGE = 4000, CA_FT_DECHET = 6000, CA_FT_ISOLATEUR = 20000,
    CA_FT_PREPARATION = 35000, CA_FT_CONTROLE = 4000, CA_FT_HYGIENE = 3000,
    CA_FT_TRANSPORT = 2000
WHERE CA_COMPTEUR = 1;

INSERT INTO Materiel (MA_CALCUL, MA_TYPE, MA_NOM, MA_NBRE_PREP, MA_CT_ACQUISITION,
                      MA_CT_MAINTENANCE, MA_CT_AMORTISSEMENT, MA_AN_FONCT, MA_AN_CHOIX)
VALUES (1, 'I', 'Isolateur 2 gants', 8000, 110000, 9000, 11000, 6, 10);

INSERT INTO Personnel (PE_CALCUL, PE_TYPE, PE_NOM, PE_POURCENTAGE)
VALUES
  (1, 1, 'Pharmacien', 80),
  (1, 7, 'Préparateur A', 100),
  (1, 7, 'Préparateur B', 100);

INSERT INTO Controle (CO_CALCUL, CO_TYPE, CO_NOM, CO_POURCENTAGE)
VALUES (1, 7, 'Préparateur contrôle', 30);

-- A simulation locked by a password.
INSERT INTO Calcul (CA_TYPE, CA_TITRE, CA_DESCRIPTIF, CA_VEROUILLE, CA_PASSE, CA_GRILLE,
                    CA_PREP_ETA, CA_PREP_EXT, CA_CTRL_ETA, CA_CTRL_EXT, CA_FT_SURFACE,
                    CA_FT_DECONTAMINATION, CA_FT_COMPTAGE, CA_FT_DECHET, CA_FT_ISOLATEUR,
                    CA_FT_HOTTE, CA_FT_AUTOMATE, CA_FT_PREPARATION, CA_FT_CONTROLE,
                    CA_FT_HYGIENE, CA_FT_TRANSPORT, CA_FT_EXTERNALISATION)
VALUES ('S', 'Simulation 2019 : une hotte supplémentaire', 'Ajout d''une hotte à flux laminaire.',
        1, 'hotte', 0, 9000, 0, 0, 0, 70, 3000, 4000, 6500, 20000, 5000, 0, 38000, 4000, 3000,
        2000, 0);

INSERT INTO Materiel (MA_CALCUL, MA_TYPE, MA_NOM, MA_NBRE_PREP, MA_CT_ACQUISITION,
                      MA_CT_MAINTENANCE, MA_CT_AMORTISSEMENT, MA_AN_FONCT, MA_AN_CHOIX)
VALUES
  (3, 'I', 'Isolateur 2 gants', 7000, 110000, 9000, 11000, 6, 10),
  (3, 'H', 'Hotte à flux laminaire', 2000, 25000, 2500, 2500, 0, 10);

INSERT INTO Personnel (PE_CALCUL, PE_TYPE, PE_NOM, PE_POURCENTAGE)
VALUES (3, 7, 'Préparateur A', 100);
