<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>ordivane::ui::BatchPreviewDialog</name>
    <message>
        <source>Batch Preview</source>
        <translation>Aperçu du lot</translation>
    </message>
    <message>
        <source>Planning %1 files...</source>
        <translation>Planification de %1 fichiers...</translation>
    </message>
    <message>
        <source>Batch plan</source>
        <translation>Plan du lot</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>Tout &amp;sélectionner</translation>
    </message>
    <message>
        <source>Select &amp;none</source>
        <translation>&amp;Aucun</translation>
    </message>
    <message>
        <source>Organize 0 files</source>
        <translation>Ranger 0 fichier</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>stays (%1)</source>
        <translation>reste (%1)</translation>
    </message>
    <message>
        <source>No files to organize</source>
        <translation>Aucun fichier à ranger</translation>
    </message>
    <message>
        <source>Organize 1 file</source>
        <translation>Ranger 1 fichier</translation>
    </message>
    <message>
        <source>Organize %1 files</source>
        <translation>Ranger %1 fichiers</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::DashboardTab</name>
    <message>
        <source>▶️  &amp;Start</source>
        <translation>▶️  &amp;Démarrer</translation>
    </message>
    <message>
        <source>⏹️  S&amp;top</source>
        <translation>⏹️  Arrê&amp;ter</translation>
    </message>
    <message>
        <source>📜 &amp;History &amp;&amp; Undo</source>
        <translation>📜 &amp;Historique et annulation</translation>
    </message>
    <message>
        <source>📁 Folder Configuration</source>
        <translation>📁 Configuration des dossiers</translation>
    </message>
    <message>
        <source>Select a folder to monitor...</source>
        <translation>Choisissez un dossier à surveiller...</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>&amp;Watch Folder:</source>
        <translation>Dossier &amp;surveillé :</translation>
    </message>
    <message>
        <source>Browse for the watch folder</source>
        <translation>Parcourir pour choisir le dossier surveillé</translation>
    </message>
    <message>
        <source>Auto: Watch Folder/Organized</source>
        <translation>Auto : dossier surveillé/Organized</translation>
    </message>
    <message>
        <source>O&amp;utput Folder:</source>
        <translation>Dossier de dest&amp;ination :</translation>
    </message>
    <message>
        <source>Browse for the output folder</source>
        <translation>Parcourir pour choisir le dossier de destination</translation>
    </message>
    <message>
        <source>🎯 Operation Mode</source>
        <translation>🎯 Mode de fonctionnement</translation>
    </message>
    <message>
        <source>⚡ Continuous Monitoring</source>
        <translation>⚡ Surveillance continue</translation>
    </message>
    <message>
        <source>Watch folder 24/7 and organize files as they arrive</source>
        <translation>Surveiller le dossier en permanence et ranger les fichiers dès leur arrivée</translation>
    </message>
    <message>
        <source>📦 One-Time Batch Organization</source>
        <translation>📦 Rangement ponctuel par lot</translation>
    </message>
    <message>
        <source>Organize existing files once and stop automatically</source>
        <translation>Ranger une fois les fichiers présents, puis s’arrêter automatiquement</translation>
    </message>
    <message>
        <source>💡 Tip: Use Continuous for ongoing monitoring, Batch for cleanup tasks</source>
        <translation>💡 Astuce : la surveillance continue pour un suivi permanent, le lot pour un grand rangement</translation>
    </message>
    <message>
        <source>⚙️ Quick Options</source>
        <translation>⚙️ Options rapides</translation>
    </message>
    <message>
        <source>🔍 Enable &amp;Duplicate Detection</source>
        <translation>🔍 Activer la détection des d&amp;oublons</translation>
    </message>
    <message>
        <source>Detect and move duplicate files</source>
        <translation>Détecter et déplacer les fichiers en double</translation>
    </message>
    <message>
        <source>🤖 Enable &amp;AI Classification</source>
        <translation>🤖 &amp;Activer la classification par IA</translation>
    </message>
    <message>
        <source>Use intelligent name-based classification</source>
        <translation>Utiliser une classification intelligente fondée sur le nom</translation>
    </message>
    <message>
        <source>⚡ Auto-o&amp;rganize on file creation</source>
        <translation>⚡ &amp;Ranger automatiquement les nouveaux fichiers</translation>
    </message>
    <message>
        <source>🔔 Desktop &amp;Notifications</source>
        <translation>🔔 &amp;Notifications de bureau</translation>
    </message>
    <message>
        <source>📊 System Status</source>
        <translation>📊 État du système</translation>
    </message>
    <message>
        <source>🔴 Status: Stopped</source>
        <translation>🔴 État : arrêté</translation>
    </message>
    <message>
        <source>📝 Real-time Activity Feed</source>
        <translation>📝 Fil d’activité en temps réel</translation>
    </message>
    <message>
        <source>C&amp;lear Activity</source>
        <translation>Effacer &amp;l’activité</translation>
    </message>
    <message>
        <source>Files Processed: %1
Duplicates Found: %2
Errors: %3</source>
        <translation>Fichiers traités : %1
Doublons trouvés : %2
Erreurs : %3</translation>
    </message>
    <message>
        <source>📂 Organize existing files when monitoring starts</source>
        <translation>📂 Ranger les fichiers présents au démarrage de la surveillance</translation>
    </message>
    <message>
        <source>Continuous mode first takes what already lies in each folder</source>
        <translation>La surveillance continue prend d’abord ce qui se trouve déjà dans chaque dossier</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Activé</translation>
    </message>
    <message>
        <source>Switched off, a run leaves this folder alone</source>
        <translation>Désactivé, une exécution laisse ce dossier tranquille</translation>
    </message>
    <message>
        <source>Watch this folder</source>
        <translation>Surveiller ce dossier</translation>
    </message>
    <message>
        <source>Watch %1</source>
        <translation>Surveiller %1</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::FileNotices</name>
    <message>
        <source>File Organized</source>
        <translation>Fichier rangé</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Failed to organize: %1</source>
        <translation>Échec du rangement : %1</translation>
    </message>
    <message>
        <source>Failed to organize %1 files</source>
        <translation>Échec du rangement de %1 fichiers</translation>
    </message>
    <message>
        <source>Organized %1 files</source>
        <translation>%1 fichiers rangés</translation>
    </message>
    <message>
        <source>Organized 1 file</source>
        <translation>1 fichier rangé</translation>
    </message>
    <message>
        <source>1 could not be organized</source>
        <translation>1 n’a pas pu être rangé</translation>
    </message>
    <message>
        <source>%1 could not be organized</source>
        <translation>%1 n’ont pas pu être rangés</translation>
    </message>
    <message>
        <source>Files Organized</source>
        <translation>Fichiers rangés</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::FolderOpener</name>
    <message>
        <source>Folder Not Found</source>
        <translation>Dossier introuvable</translation>
    </message>
    <message>
        <source>The folder does not exist:
%1</source>
        <translation>Le dossier n’existe pas :
%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Failed to open folder:
%1</source>
        <translation>Impossible d’ouvrir le dossier :
%1</translation>
    </message>
    <message>
        <source>the shell could not open the folder</source>
        <translation>le shell n’a pas pu ouvrir le dossier</translation>
    </message>
    <message>
        <source>the program &quot;%1&quot; was not found</source>
        <translation>le programme « %1 » est introuvable</translation>
    </message>
    <message>
        <source>the program &quot;%1&quot; was not found; install the package xdg-utils, which provides it</source>
        <translation>le programme « %1 » est introuvable ; installez le paquet xdg-utils, qui le fournit</translation>
    </message>
    <message>
        <source>could not start &quot;%1&quot;: %2</source>
        <translation>impossible de lancer « %1 » : %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not open the folder (exit status %2)</source>
        <translation>« %1 » n’a pas pu ouvrir le dossier (code de sortie %2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ended abnormally</source>
        <translation>« %1 » s’est terminé anormalement</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::HistoryViewer</name>
    <message>
        <source>Failed</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Échec : %1</translation>
    </message>
    <message>
        <source>A folder</source>
        <translation>Un dossier</translation>
    </message>
    <message>
        <source>A file</source>
        <translation>Un fichier</translation>
    </message>
    <message>
        <source>Something</source>
        <translation>Un élément</translation>
    </message>
    <message>
        <source>Cannot undo: %1 already exists at the original location:
%2

Nothing was moved or overwritten. The file is still at:
%3</source>
        <translation>Annulation impossible : %1 existe déjà à l’emplacement d’origine :
%2

Rien n’a été déplacé ni écrasé. Le fichier se trouve toujours ici :
%3</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Chargement...</translation>
    </message>
    <message>
        <source>Operation History &amp; Undo</source>
        <translation>Historique des opérations et annulation</translation>
    </message>
    <message>
        <source>📜 File Organization History</source>
        <translation>📜 Historique du rangement des fichiers</translation>
    </message>
    <message>
        <source>Recent Operations</source>
        <translation>Opérations récentes</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <source>Sessions</source>
        <translation>Sessions</translation>
    </message>
    <message>
        <source>🔄 Refresh</source>
        <translation>🔄 Actualiser</translation>
    </message>
    <message>
        <source>📤 Export Data</source>
        <translation>📤 Exporter les données</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Rechercher :</translation>
    </message>
    <message>
        <source>Enter filename to search...</source>
        <translation>Saisissez un nom de fichier à rechercher...</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Nom du fichier</translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Vers</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Select an operation to undo</source>
        <translation>Sélectionnez une opération à annuler</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Taille totale</translation>
    </message>
    <message>
        <source>Duplicates</source>
        <translation>Doublons</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Erreurs</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>End Time</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Watch Folder</source>
        <translation>Dossier surveillé</translation>
    </message>
    <message>
        <source>Files Processed</source>
        <translation>Fichiers traités</translation>
    </message>
    <message>
        <source>Backup copy: %1</source>
        <translation>Copie de sauvegarde : %1</translation>
    </message>
    <message>
        <source>↩️ Undo</source>
        <translation>↩️ Annuler</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Annuler %1</translation>
    </message>
    <message>
        <source>Move %1 back to %2</source>
        <translation>Remettre %1 dans %2</translation>
    </message>
    <message>
        <source>Showing %1 operations</source>
        <translation>%1 opérations affichées</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Failed to load history:
</source>
        <translation>Impossible de charger l’historique :
</translation>
    </message>
    <message>
        <source>Operation not found</source>
        <translation>Opération introuvable</translation>
    </message>
    <message>
        <source>Cannot Undo</source>
        <translation>Annulation impossible</translation>
    </message>
    <message>
        <source>This operation has already been undone:
</source>
        <translation>Cette opération a déjà été annulée :
</translation>
    </message>
    <message>
        <source>This operation moved no file, so there is nothing to undo:
</source>
        <translation>Cette opération n’a déplacé aucun fichier : il n’y a rien à annuler :
</translation>
    </message>
    <message>
        <source>Undo this operation?

File: %1
Will move from: %2
Back to: %3</source>
        <translation>Annuler cette opération ?

Fichier : %1
Sera déplacé depuis : %2
Vers : %3</translation>
    </message>
    <message>
        <source>Confirm Undo</source>
        <translation>Confirmer l’annulation</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Fichier introuvable</translation>
    </message>
    <message>
        <source>Cannot undo: File not found at:
</source>
        <translation>Annulation impossible : fichier introuvable à l’emplacement :
</translation>
    </message>
    <message>
        <source>Original Location Occupied</source>
        <translation>Emplacement d’origine occupé</translation>
    </message>
    <message>
        <source>Cannot undo: what is now at
%1
is not the file that was moved (%2).

Nothing was moved.</source>
        <translation>Annulation impossible : ce qui se trouve maintenant à
%1
n’est pas le fichier déplacé (%2).

Rien n’a été déplacé.</translation>
    </message>
    <message>
        <source>Failed to undo:
</source>
        <translation>Échec de l’annulation :
</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Succès</translation>
    </message>
    <message>
        <source>File restored:
</source>
        <translation>Fichier restauré :
</translation>
    </message>
    <message>
        <source>Restored successfully</source>
        <translation>Restauré avec succès</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>En cours...</translation>
    </message>
    <message>
        <source>Export Data</source>
        <translation>Exporter les données</translation>
    </message>
    <message>
        <source>JSON Files (*.json)</source>
        <translation>Fichiers JSON (*.json)</translation>
    </message>
    <message>
        <source>Failed to export:
</source>
        <translation>Échec de l’exportation :
</translation>
    </message>
    <message>
        <source>Data exported to:
</source>
        <translation>Données exportées vers :
</translation>
    </message>
    <message>
        <source>↩️ Undo this run</source>
        <translation>↩️ Annuler cette exécution</translation>
    </message>
    <message>
        <source>Take back everything the selected run did, newest first</source>
        <translation>Défaire tout ce qu’a fait l’exécution choisie, la plus récente opération d’abord</translation>
    </message>
    <message>
        <source>Undo this copy?

File: %1
The copy will be removed: %2
The original stays: %3</source>
        <translation>Annuler cette copie ?

Fichier : %1
La copie sera supprimée : %2
L’original reste : %3</translation>
    </message>
    <message>
        <source>Copy removed:
</source>
        <translation>Copie supprimée :
</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... et %1 de plus</translation>
    </message>
    <message>
        <source>%1: the copy %2 is removed</source>
        <translation>%1 : la copie %2 est supprimée</translation>
    </message>
    <message>
        <source>Undo Run</source>
        <translation>Annuler l’exécution</translation>
    </message>
    <message>
        <source>Nothing of this run is left to undo.</source>
        <translation>Il ne reste rien à annuler de cette exécution.</translation>
    </message>
    <message>
        <source>Undo this run, newest first?

Will be put back (%1):
%2</source>
        <translation>Annuler cette exécution, la plus récente opération d’abord ?

Sera remis en place (%1) :
%2</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>rien</translation>
    </message>
    <message>
        <source>

Cannot be undone (%1), left as they are:
%2</source>
        <translation>

Impossible à annuler (%1), laissé tel quel :
%2</translation>
    </message>
    <message>
        <source>Confirm Undo Run</source>
        <translation>Confirmer l’annulation de l’exécution</translation>
    </message>
    <message>
        <source>Undone: %1 of this run&apos;s operations.</source>
        <translation>Annulées : %1 des opérations de cette exécution.</translation>
    </message>
    <message>
        <source>

Not undone (%1):
%2</source>
        <translation>

Non annulées (%1) :
%2</translation>
    </message>
    <message>
        <source>Run Partly Undone</source>
        <translation>Exécution partiellement annulée</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::LogsTab</name>
    <message>
        <source>📜 Detailed Activity Logs</source>
        <translation>📜 Journal d’activité détaillé</translation>
    </message>
    <message>
        <source>&amp;Clear Logs</source>
        <translation>Effacer le &amp;journal</translation>
    </message>
    <message>
        <source>💾 &amp;Export Logs</source>
        <translation>💾 &amp;Exporter le journal</translation>
    </message>
    <message>
        <source>… older lines are no longer shown here; the log file keeps the full record: %1</source>
        <translation>… les lignes plus anciennes ne sont plus affichées ici ; le fichier journal conserve tout : %1</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::MainWindow</name>
    <message>
        <source>⚠️ Damaged database kept as %1; a fresh one was started</source>
        <translation>⚠️ Base de données endommagée conservée sous %1 ; une nouvelle a été créée</translation>
    </message>
    <message>
        <source>Database Damaged</source>
        <translation>Base de données endommagée</translation>
    </message>
    <message>
        <source>The history database was damaged (%1) and could not be used.

It has been kept, unchanged, as:
%2

A fresh, empty database was started at:
%3

Your files are not affected. The earlier history stays in the kept file.</source>
        <translation>La base de données de l’historique était endommagée (%1) et n’a pas pu être utilisée.

Elle a été conservée, sans modification, sous :
%2

Une nouvelle base vide a été créée ici :
%3

Vos fichiers ne sont pas touchés. L’historique antérieur reste dans le fichier conservé.</translation>
    </message>
    <message>
        <source>Intelligent automated file management system</source>
        <translation>Système intelligent de gestion automatique des fichiers</translation>
    </message>
    <message>
        <source>Files: 0 | Active: No</source>
        <translation>Fichiers : 0 | Actif : non</translation>
    </message>
    <message>
        <source>Files: %1 | Active: %2 | Mode: %3</source>
        <translation>Fichiers : %1 | Actif : %2 | Mode : %3</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>non</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>Continu</translation>
    </message>
    <message>
        <source>Batch</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Active: Yes | Mode: Continuous | Watching: %1</source>
        <translation>Actif : oui | Mode : continu | Surveillé : %1</translation>
    </message>
    <message>
        <source>Active: Yes | Mode: Batch | Processing: %1 files</source>
        <translation>Actif : oui | Mode : lot | En cours : %1 fichiers</translation>
    </message>
    <message>
        <source>Active: No | Last: Batch completed</source>
        <translation>Actif : non | Dernier : lot terminé</translation>
    </message>
    <message>
        <source>Active: No</source>
        <translation>Actif : non</translation>
    </message>
    <message>
        <source>⚡ Auto-organize on: new files are organized</source>
        <translation>⚡ Rangement automatique activé : les nouveaux fichiers sont rangés</translation>
    </message>
    <message>
        <source>📥 Auto-organize off: new files are reported and left in place</source>
        <translation>📥 Rangement automatique désactivé : les nouveaux fichiers sont signalés et laissés en place</translation>
    </message>
    <message>
        <source>🏠 Dashboard</source>
        <translation>🏠 Tableau de bord</translation>
    </message>
    <message>
        <source>⚙️ Settings</source>
        <translation>⚙️ Paramètres</translation>
    </message>
    <message>
        <source>📏 Rules</source>
        <translation>📏 Règles</translation>
    </message>
    <message>
        <source>📜 Logs</source>
        <translation>📜 Journaux</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Select Folder to Monitor</source>
        <translation>Choisir le dossier à surveiller</translation>
    </message>
    <message>
        <source>📁 Selected watch folder: %1</source>
        <translation>📁 Dossier surveillé choisi : %1</translation>
    </message>
    <message>
        <source>Select Output Folder</source>
        <translation>Choisir le dossier de destination</translation>
    </message>
    <message>
        <source>📁 Selected output folder: %1</source>
        <translation>📁 Dossier de destination choisi : %1</translation>
    </message>
    <message>
        <source>Select Backup Folder</source>
        <translation>Choisir le dossier de sauvegarde</translation>
    </message>
    <message>
        <source>📁 Selected backup folder: %1</source>
        <translation>📁 Dossier de sauvegarde choisi : %1</translation>
    </message>
    <message>
        <source>Database Not Available</source>
        <translation>Base de données indisponible</translation>
    </message>
    <message>
        <source>Database not initialized. Please start monitoring first.</source>
        <translation>La base de données n’est pas initialisée. Lancez d’abord la surveillance.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Failed to open history:
%1</source>
        <translation>Impossible d’ouvrir l’historique :
%1</translation>
    </message>
    <message>
        <source>↩️ Restored: %1 - %2</source>
        <translation>↩️ Restauré : %1 - %2</translation>
    </message>
    <message>
        <source>Failed to open rules manager:
%1</source>
        <translation>Impossible d’ouvrir le gestionnaire de règles :
%1</translation>
    </message>
    <message>
        <source>Select File to Test Rules</source>
        <translation>Choisir un fichier pour tester les règles</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Tous les fichiers (*.*)</translation>
    </message>
    <message>
        <source>Rule Match Found</source>
        <translation>Règle correspondante trouvée</translation>
    </message>
    <message>
        <source>File: %1

Would be organized to:
%2

Rule: %3</source>
        <translation>Fichier : %1

Serait rangé dans :
%2

Règle : %3</translation>
    </message>
    <message>
        <source>No Match</source>
        <translation>Aucune correspondance</translation>
    </message>
    <message>
        <source>File: %1

No matching rule found.
%2

Would be organized to:
%3 (%4)</source>
        <translation>Fichier : %1

Aucune règle ne correspond.
%2

Serait rangé dans :
%3 (%4)</translation>
    </message>
    <message>
        <source>Would use the content analysis.</source>
        <translation>L’analyse du contenu serait utilisée.</translation>
    </message>
    <message>
        <source>Would use standard classification.</source>
        <translation>La classification standard serait utilisée.</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Doublon</translation>
    </message>
    <message>
        <source>File: %1

Same content as an earlier file:
%2

Would go to:
%3</source>
        <translation>Fichier : %1

Même contenu qu’un fichier antérieur :
%2

Irait dans :
%3</translation>
    </message>
    <message>
        <source>Not Organized</source>
        <translation>Non rangé</translation>
    </message>
    <message>
        <source>File: %1

Would stay where it is:
%2</source>
        <translation>Fichier : %1

Resterait à sa place :
%2</translation>
    </message>
    <message>
        <source>still downloading</source>
        <translation>encore en téléchargement</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>vides</translation>
    </message>
    <message>
        <source>changed just now</source>
        <translation>modifiés à l’instant</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>cachés</translation>
    </message>
    <message>
        <source>symbolic link</source>
        <translation>lien symbolique</translation>
    </message>
    <message>
        <source>name not valid UTF-8</source>
        <translation>nom en UTF-8 non valide</translation>
    </message>
    <message>
        <source>🟠 Status: Stopping…</source>
        <translation>🟠 État : arrêt en cours…</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Arrêt en cours…</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Please select a folder to monitor first!</source>
        <translation>Choisissez d’abord un dossier à surveiller !</translation>
    </message>
    <message>
        <source>Failed to start:
%1</source>
        <translation>Échec du démarrage :
%1</translation>
    </message>
    <message>
        <source>🟢 Status: Monitoring (Continuous)</source>
        <translation>🟢 État : surveillance (continue)</translation>
    </message>
    <message>
        <source>Watching for new files...</source>
        <translation>En attente de nouveaux fichiers...</translation>
    </message>
    <message>
        <source>✅ Continuous monitoring started</source>
        <translation>✅ Surveillance continue démarrée</translation>
    </message>
    <message>
        <source>Monitoring Started</source>
        <translation>Surveillance démarrée</translation>
    </message>
    <message>
        <source>Watching: %1</source>
        <translation>Surveillé : %1</translation>
    </message>
    <message>
        <source>No Files Found</source>
        <translation>Aucun fichier trouvé</translation>
    </message>
    <message>
        <source>No files found to organize in the selected folder.</source>
        <translation>Aucun fichier à ranger dans le dossier choisi.</translation>
    </message>
    <message>
        <source>Found %1 files to organize.

The system will:
• Organize all files once
• Show progress in real-time
• Notify you when complete
• Stop automatically

Continue?</source>
        <translation>%1 fichiers à ranger trouvés.

Le programme va :
• ranger tous les fichiers une fois
• afficher la progression en temps réel
• vous prévenir à la fin
• s’arrêter automatiquement

Continuer ?</translation>
    </message>
    <message>
        <source>Confirm Batch Organization</source>
        <translation>Confirmer le rangement par lot</translation>
    </message>
    <message>
        <source>🟡 Status: Processing Batch...</source>
        <translation>🟡 État : traitement du lot...</translation>
    </message>
    <message>
        <source>Organizing %1 files...</source>
        <translation>Rangement de %1 fichiers...</translation>
    </message>
    <message>
        <source>📦 Batch organization started (%1 files)</source>
        <translation>📦 Rangement par lot démarré (%1 fichiers)</translation>
    </message>
    <message>
        <source>Batch Started</source>
        <translation>Lot démarré</translation>
    </message>
    <message>
        <source>Processing %1 files...</source>
        <translation>Traitement de %1 fichiers...</translation>
    </message>
    <message>
        <source>Processing: %1/%2 files (%3%)...</source>
        <translation>Traitement : %1/%2 fichiers (%3 %)...</translation>
    </message>
    <message>
        <source>Status: Batch Complete!</source>
        <translation>État : lot terminé !</translation>
    </message>
    <message>
        <source>Batch organization completed! Total: %1 | Success: %2 | Failed: %3</source>
        <translation>Rangement par lot terminé ! Total : %1 | Réussis : %2 | Échecs : %3</translation>
    </message>
    <message>
        <source>⏭️ Left in place: %1</source>
        <translation>⏭️ Laissés en place : %1</translation>
    </message>
    <message>
        <source>Open Output Folder</source>
        <translation>Ouvrir le dossier de destination</translation>
    </message>
    <message>
        <source>All files have been organized and the operation has stopped automatically.</source>
        <translation>Tous les fichiers ont été rangés et l’opération s’est arrêtée automatiquement.</translation>
    </message>
    <message>
        <source>1 file could not be organized: the activity feed says why, and a search in History &amp; Undo lists it.</source>
        <translation>1 fichier n’a pas pu être rangé : le fil d’activité indique pourquoi, et une recherche dans Historique et annulation le retrouve.</translation>
    </message>
    <message numerus="yes">
        <source>%n files could not be organized: the activity feed says why, and a search in History &amp; Undo lists them.</source>
        <translation>
            <numerusform>%n fichier n’a pas pu être rangé : le fil d’activité indique pourquoi, et une recherche dans Historique et annulation le retrouve.</numerusform>
            <numerusform>%n fichiers n’ont pas pu être rangés : le fil d’activité indique pourquoi, et une recherche dans Historique et annulation les retrouve.</numerusform>
        </translation>
    </message>
    <message>
        <source>

The operation has stopped automatically.</source>
        <translation>

L’opération s’est arrêtée automatiquement.</translation>
    </message>
    <message>
        <source>Batch Complete</source>
        <translation>Lot terminé</translation>
    </message>
    <message>
        <source>Batch Organization Complete!

Summary:
  Total Files: %1
  Successfully Organized: %2
  Failed: %3
  Success Rate: %4%
%5
</source>
        <translation>Rangement par lot terminé !

Résumé :
  Fichiers au total : %1
  Rangés avec succès : %2
  Échecs : %3
  Taux de réussite : %4 %
%5
</translation>
    </message>
    <message>
        <source>  Left in place: %1
</source>
        <translation>  Laissés en place : %1
</translation>
    </message>
    <message>
        <source>⏭️ %1 → Left in place: %2</source>
        <translation>⏭️ %1 → Laissé en place : %2</translation>
    </message>
    <message>
        <source>📥 %1 → would go to %2 (%3)</source>
        <translation>📥 %1 → irait dans %2 (%3)</translation>
    </message>
    <message>
        <source>📥 %1 → would stay where it is (%2)</source>
        <translation>📥 %1 → resterait à sa place (%2)</translation>
    </message>
    <message>
        <source>⚠️ Watch folder unavailable: %1 (%2). Monitoring stopped; press Start when it is back.</source>
        <translation>⚠️ Dossier surveillé indisponible : %1 (%2). Surveillance arrêtée ; appuyez sur Démarrer quand il sera de retour.</translation>
    </message>
    <message>
        <source>Watch Folder Unavailable</source>
        <translation>Dossier surveillé indisponible</translation>
    </message>
    <message>
        <source>%1: %2. Monitoring stopped.</source>
        <translation>%1 : %2. Surveillance arrêtée.</translation>
    </message>
    <message>
        <source>🔴 Status: Stopped</source>
        <translation>🔴 État : arrêté</translation>
    </message>
    <message>
        <source>⏸️ Monitoring stopped</source>
        <translation>⏸️ Surveillance arrêtée</translation>
    </message>
    <message>
        <source>Monitoring Stopped</source>
        <translation>Surveillance arrêtée</translation>
    </message>
    <message>
        <source>File organizer is now idle</source>
        <translation>Le rangement des fichiers est maintenant en pause</translation>
    </message>
    <message>
        <source>Minimize to Tray</source>
        <translation>Réduire dans la zone de notification</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Close Ordivane</source>
        <translation>Fermer Ordivane</translation>
    </message>
    <message>
        <source>Ordivane is still organizing files.

Minimize it to the tray to keep going, or exit and stop?</source>
        <translation>Ordivane range encore des fichiers.

Le réduire dans la zone de notification pour continuer, ou quitter et arrêter ?</translation>
    </message>
    <message>
        <source>Minimize Ordivane to the tray, or exit?</source>
        <translation>Réduire Ordivane dans la zone de notification, ou quitter ?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Ne plus demander</translation>
    </message>
    <message>
        <source>Running in Background</source>
        <translation>Fonctionne en arrière-plan</translation>
    </message>
    <message>
        <source>Minimized to Tray</source>
        <translation>Réduit dans la zone de notification</translation>
    </message>
    <message>
        <source>Ordivane is still monitoring files</source>
        <translation>Ordivane surveille toujours les fichiers</translation>
    </message>
    <message>
        <source>Click tray icon to restore window</source>
        <translation>Cliquez sur l’icône de la zone de notification pour rouvrir la fenêtre</translation>
    </message>
    <message>
        <source>Monitoring Active</source>
        <translation>Surveillance active</translation>
    </message>
    <message>
        <source>Stop monitoring and exit?</source>
        <translation>Arrêter la surveillance et quitter ?</translation>
    </message>
    <message>
        <source>Failed to save configuration:
%1</source>
        <translation>Impossible d’enregistrer la configuration :
%1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Succès</translation>
    </message>
    <message>
        <source>Configuration saved successfully!</source>
        <translation>Configuration enregistrée !</translation>
    </message>
    <message>
        <source>💾 Configuration saved</source>
        <translation>💾 Configuration enregistrée</translation>
    </message>
    <message>
        <source>No Saved Configuration</source>
        <translation>Aucune configuration enregistrée</translation>
    </message>
    <message>
        <source>There is no saved configuration to load:
%1</source>
        <translation>Aucune configuration enregistrée à charger :
%1</translation>
    </message>
    <message>
        <source>📂 Configuration loaded</source>
        <translation>📂 Configuration chargée</translation>
    </message>
    <message>
        <source>Confirm Reset</source>
        <translation>Confirmer la réinitialisation</translation>
    </message>
    <message>
        <source>Reset all settings to default values?</source>
        <translation>Rétablir les valeurs par défaut de tous les paramètres ?</translation>
    </message>
    <message>
        <source>🔄 Settings reset to defaults</source>
        <translation>🔄 Paramètres rétablis par défaut</translation>
    </message>
    <message>
        <source>Export Logs</source>
        <translation>Exporter le journal</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Fichiers texte (*.txt)</translation>
    </message>
    <message>
        <source>Failed to export logs:
%1</source>
        <translation>Impossible d’exporter le journal :
%1</translation>
    </message>
    <message>
        <source>Logs exported successfully!</source>
        <translation>Journal exporté !</translation>
    </message>
    <message>
        <source>📤 Logs exported successfully</source>
        <translation>📤 Journal exporté</translation>
    </message>
    <message>
        <source>Optimize Database</source>
        <translation>Optimiser la base de données</translation>
    </message>
    <message>
        <source>This will compact the database and free up space.

This may take a few seconds. Continue?</source>
        <translation>La base de données va être compactée pour libérer de l’espace.

Cela peut prendre quelques secondes. Continuer ?</translation>
    </message>
    <message>
        <source>Failed to optimize database:
%1</source>
        <translation>Impossible d’optimiser la base de données :
%1</translation>
    </message>
    <message>
        <source>Database optimized successfully!

Current size: %1</source>
        <translation>Base de données optimisée !

Taille actuelle : %1</translation>
    </message>
    <message>
        <source>💾 Database optimized</source>
        <translation>💾 Base de données optimisée</translation>
    </message>
    <message>
        <source>Clear Old Data</source>
        <translation>Effacer les anciennes données</translation>
    </message>
    <message>
        <source>Delete data older than how many days?</source>
        <translation>Supprimer les données de plus de combien de jours ?</translation>
    </message>
    <message>
        <source>Confirm Deletion</source>
        <translation>Confirmer la suppression</translation>
    </message>
    <message>
        <source>This will permanently delete all data older than %1 days.

This action cannot be undone. Continue?</source>
        <translation>Toutes les données de plus de %1 jours vont être définitivement supprimées.

Cette action est irréversible. Continuer ?</translation>
    </message>
    <message>
        <source>Failed to clear old data:
%1</source>
        <translation>Impossible d’effacer les anciennes données :
%1</translation>
    </message>
    <message>
        <source>Old data cleared successfully!</source>
        <translation>Anciennes données effacées !</translation>
    </message>
    <message>
        <source>🗑️ Cleared data older than %1 days</source>
        <translation>🗑️ Données de plus de %1 jours effacées</translation>
    </message>
    <message>
        <source>No Folder Selected</source>
        <translation>Aucun dossier choisi</translation>
    </message>
    <message>
        <source>Please select a watch folder first.</source>
        <translation>Choisissez d’abord un dossier surveillé.</translation>
    </message>
    <message>
        <source>No Output Folder</source>
        <translation>Aucun dossier de destination</translation>
    </message>
    <message>
        <source>No output folder has been configured yet.</source>
        <translation>Aucun dossier de destination n’est encore configuré.</translation>
    </message>
    <message>
        <source>Login Start</source>
        <translation>Démarrage à l’ouverture de session</translation>
    </message>
    <message>
        <source>Ordivane could not be set to start when you log in.</source>
        <translation>Ordivane n’a pas pu être configuré pour démarrer à l’ouverture de session.</translation>
    </message>
    <message>
        <source>Ordivane could not be kept from starting when you log in.</source>
        <translation>Le démarrage d’Ordivane à l’ouverture de session n’a pas pu être désactivé.</translation>
    </message>
    <message>
        <source>

The entry is kept at:
%1

The log file says why.</source>
        <translation>

L’entrée se trouve ici :
%1

Le fichier journal en donne la raison.</translation>
    </message>
    <message>
        <source>🚀 Ordivane will start when you log in</source>
        <translation>🚀 Ordivane démarrera à l’ouverture de session</translation>
    </message>
    <message>
        <source>🚀 Ordivane will no longer start when you log in</source>
        <translation>🚀 Ordivane ne démarrera plus à l’ouverture de session</translation>
    </message>
    <message>
        <source>Current database size: %1</source>
        <translation>Taille actuelle de la base de données : %1</translation>
    </message>
    <message>
        <source>Database size: Unknown</source>
        <translation>Taille de la base de données : inconnue</translation>
    </message>
    <message>
        <source>📋 Tables</source>
        <translation>📋 Tableaux</translation>
    </message>
    <message>
        <source>📊 Analytics</source>
        <translation>📊 Analyses</translation>
    </message>
    <message>
        <source>📊 Visual Charts</source>
        <translation>📊 Graphiques</translation>
    </message>
    <message>
        <source>Start Batch Organization</source>
        <translation>Démarrer le rangement par lot</translation>
    </message>
    <message>
        <source>Start Monitoring</source>
        <translation>Démarrer la surveillance</translation>
    </message>
    <message>
        <source>Ordivane Started</source>
        <translation>Ordivane a démarré</translation>
    </message>
    <message>
        <source>Application is ready. Click tray icon to access controls.</source>
        <translation>L’application est prête. Cliquez sur l’icône de la zone de notification pour y accéder.</translation>
    </message>
    <message>
        <source>📦 Hide to Tray</source>
        <translation>📦 Masquer dans la zone de notification</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Veuillez patienter</translation>
    </message>
    <message>
        <source>Update check already in progress...</source>
        <translation>Une recherche de mises à jour est déjà en cours...</translation>
    </message>
    <message>
        <source>Checking for Updates</source>
        <translation>Recherche de mises à jour</translation>
    </message>
    <message>
        <source>Checking for updates...

Please wait.</source>
        <translation>Recherche de mises à jour...

Veuillez patienter.</translation>
    </message>
    <message>
        <source>Update Check Failed</source>
        <translation>Échec de la recherche de mises à jour</translation>
    </message>
    <message>
        <source>Could not check for updates:

%1</source>
        <translation>Impossible de rechercher des mises à jour :

%1</translation>
    </message>
    <message>
        <source>Failed to check for updates:

%1</source>
        <translation>La recherche de mises à jour a échoué :

%1</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>&lt;h3&gt;A new version is available!&lt;/h3&gt;&lt;table&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Current Version:&lt;/b&gt;&lt;/td&gt;&lt;td&gt;%1&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Latest Version:&lt;/b&gt;&lt;/td&gt;&lt;td&gt;%2&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;h4&gt;What&apos;s New:&lt;/h4&gt;%3&lt;p&gt;Would you like to download the update?&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Une nouvelle version est disponible !&lt;/h3&gt;&lt;table&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Version actuelle :&lt;/b&gt;&lt;/td&gt;&lt;td&gt;%1&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Dernière version :&lt;/b&gt;&lt;/td&gt;&lt;td&gt;%2&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;h4&gt;Nouveautés :&lt;/h4&gt;%3&lt;p&gt;Voulez-vous télécharger la mise à jour ?&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Download Update</source>
        <translation>Télécharger la mise à jour</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Download Not Opened</source>
        <translation>Téléchargement non ouvert</translation>
    </message>
    <message>
        <source>The release names a download address that is not a web address, so it was not opened:
%1</source>
        <translation>La version indique une adresse de téléchargement qui n’est pas une adresse web ; elle n’a donc pas été ouverte :
%1</translation>
    </message>
    <message>
        <source>The web browser could not be started to open the download:
%1

Open this address in a browser yourself.</source>
        <translation>Le navigateur web n’a pas pu être lancé pour ouvrir le téléchargement :
%1

Ouvrez vous-même cette adresse dans un navigateur.</translation>
    </message>
    <message>
        <source>Download Started</source>
        <translation>Téléchargement lancé</translation>
    </message>
    <message>
        <source>The download page has been opened in your browser.

After downloading:
1. Close this application
2. Run the installer
3. Your settings will be preserved</source>
        <translation>La page de téléchargement a été ouverte dans votre navigateur.

Après le téléchargement :
1. Fermez cette application
2. Lancez le programme d’installation
3. Vos paramètres seront conservés</translation>
    </message>
    <message>
        <source>No Updates Available</source>
        <translation>Aucune mise à jour disponible</translation>
    </message>
    <message>
        <source>You are running the latest version!

Current Version: %1</source>
        <translation>Vous utilisez la dernière version !

Version actuelle : %1</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>Automatic file organization</source>
        <translation>Rangement automatique des fichiers</translation>
    </message>
    <message>
        <source>Visual analytics dashboard</source>
        <translation>Tableau de bord d’analyses visuelles</translation>
    </message>
    <message>
        <source>Batch and continuous monitoring</source>
        <translation>Traitement par lot et surveillance continue</translation>
    </message>
    <message>
        <source>History with undo capability</source>
        <translation>Historique avec possibilité d’annulation</translation>
    </message>
    <message>
        <source>Custom organization rules</source>
        <translation>Règles de rangement personnalisées</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Notifications de bureau</translation>
    </message>
    <message>
        <source>System tray integration</source>
        <translation>Intégration à la zone de notification</translation>
    </message>
    <message>
        <source>&lt;h2&gt;%1&lt;/h2&gt;&lt;p&gt;&lt;b&gt;Version:&lt;/b&gt; %2&lt;/p&gt;&lt;p&gt;&lt;b&gt;Author:&lt;/b&gt; %3&lt;/p&gt;&lt;p&gt;%4&lt;/p&gt;&lt;h3&gt;Features:&lt;/h3&gt;&lt;ul&gt;%5&lt;/ul&gt;&lt;p&gt;&lt;small&gt;Built with Qt %6&lt;/small&gt;&lt;/p&gt;</source>
        <translation>&lt;h2&gt;%1&lt;/h2&gt;&lt;p&gt;&lt;b&gt;Version :&lt;/b&gt; %2&lt;/p&gt;&lt;p&gt;&lt;b&gt;Auteur :&lt;/b&gt; %3&lt;/p&gt;&lt;p&gt;%4&lt;/p&gt;&lt;h3&gt;Fonctionnalités :&lt;/h3&gt;&lt;ul&gt;%5&lt;/ul&gt;&lt;p&gt;&lt;small&gt;Conçu avec Qt %6&lt;/small&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>filtered out by the file types</source>
        <translation>exclus par les types de fichiers</translation>
    </message>
    <message>
        <source>left by a rule</source>
        <translation>laissés par une règle</translation>
    </message>
    <message>
        <source>taken by another run</source>
        <translation>pris par une autre exécution</translation>
    </message>
    <message>
        <source>left alone</source>
        <translation>laissés tels quels</translation>
    </message>
    <message>
        <source>Not a Folder</source>
        <translation>Pas un dossier</translation>
    </message>
    <message>
        <source>The watch folder is a file, not a folder:
%1

Choose a folder to watch.</source>
        <translation>Le dossier surveillé est un fichier, pas un dossier :
%1

Choisissez un dossier à surveiller.</translation>
    </message>
    <message>
        <source>The watch folder cannot be created, because %1 is a file, not a folder:
%2

Choose a folder to watch.</source>
        <translation>Le dossier surveillé ne peut pas être créé, car %1 est un fichier, pas un dossier :
%2

Choisissez un dossier à surveiller.</translation>
    </message>
    <message>
        <source>%1 is your home folder.</source>
        <translation>%1 est votre dossier personnel.</translation>
    </message>
    <message>
        <source>%1 is the root folder of the system.</source>
        <translation>%1 est le dossier racine du système.</translation>
    </message>
    <message>
        <source>%1 is a system folder.</source>
        <translation>%1 est un dossier système.</translation>
    </message>
    <message>
        <source>Organizing it moves the files in it into category folders, and programs may stop finding them.

Watch this folder anyway?</source>
        <translation>Le ranger déplace ses fichiers dans des dossiers de catégorie, et des programmes risquent de ne plus les trouver.

Surveiller ce dossier quand même ?</translation>
    </message>
    <message>
        <source>Watch %1?</source>
        <translation>Surveiller %1 ?</translation>
    </message>
    <message>
        <source>Create Watch Folder?</source>
        <translation>Créer le dossier surveillé ?</translation>
    </message>
    <message>
        <source>The watch folder does not exist:
%1

Create it and start?</source>
        <translation>Le dossier surveillé n’existe pas :
%1

Le créer et démarrer ?</translation>
    </message>
    <message>
        <source>Failed to start:
The watch folder could not be created: %1</source>
        <translation>Échec du démarrage :
le dossier surveillé n’a pas pu être créé : %1</translation>
    </message>
    <message>
        <source>The file types filter leaves every file in it where it is.</source>
        <translation>Le filtre de types de fichiers y laisse chaque fichier à sa place.</translation>
    </message>
    <message>
        <source>1 more is larger than the size limit and will not be moved.</source>
        <translation>1 autre dépasse la taille limite et ne sera pas déplacé.</translation>
    </message>
    <message>
        <source>%1 more are larger than the size limit and will not be moved.</source>
        <translation>%1 autres dépassent la taille limite et ne seront pas déplacés.</translation>
    </message>
    <message>
        <source>1 more stays where it is: the file types filter leaves it.</source>
        <translation>1 autre reste à sa place : le filtre de types de fichiers l’écarte.</translation>
    </message>
    <message>
        <source>%1 more stay where they are: the file types filter leaves them.</source>
        <translation>%1 autres restent à leur place : le filtre de types de fichiers les écarte.</translation>
    </message>
    <message>
        <source>⚠️ Watch folder unavailable: %1 (%2). Its watch ended; the other folders are still watched.</source>
        <translation>⚠️ Dossier surveillé indisponible : %1 (%2). Sa surveillance a pris fin ; les autres dossiers restent surveillés.</translation>
    </message>
    <message>
        <source>%1: %2. The other folders are still watched.</source>
        <translation>%1 : %2. Les autres dossiers restent surveillés.</translation>
    </message>
    <message>
        <source>📁 Added watch folder: %1</source>
        <translation>📁 Dossier surveillé ajouté : %1</translation>
    </message>
    <message>
        <source>📁 The watch folders changed: the change takes effect at the next Start</source>
        <translation>📁 Les dossiers surveillés ont changé : la modification prendra effet au prochain démarrage</translation>
    </message>
    <message>
        <source>📡 %1: polling every %2 s (%3 file system)</source>
        <translation>📡 %1 : interrogation toutes les %2 s (système de fichiers %3)</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 et %n autre</numerusform>
            <numerusform>%1 et %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>🟡 Status: Preparing Batch...</source>
        <translation>🟡 État : préparation du lot...</translation>
    </message>
    <message>
        <source>Listing the files to organize...</source>
        <translation>Liste des fichiers à organiser...</translation>
    </message>
    <message>
        <source>Every watch folder is switched off: switch one on first.</source>
        <translation>Tous les dossiers surveillés sont désactivés : activez-en d’abord un.</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::PlanTableModel</name>
    <message>
        <source>stays in place</source>
        <translation>reste en place</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Raison</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::RuleEditor</name>
    <message>
        <source>%1 at position %2</source>
        <translation>%1 à la position %2</translation>
    </message>
    <message>
        <source>Use * for wildcards or regex patterns</source>
        <translation>Utilisez * comme joker ou des expressions régulières</translation>
    </message>
    <message>
        <source>Read as a wildcard: * stands for any text, ? for one character</source>
        <translation>Lu comme un joker : * remplace n’importe quel texte, ? un seul caractère</translation>
    </message>
    <message>
        <source>Invalid regular expression: %1</source>
        <translation>Expression régulière non valide : %1</translation>
    </message>
    <message>
        <source>Read as a regular expression. Warning: it matches every file name</source>
        <translation>Lu comme une expression régulière. Attention : elle correspond à tous les noms de fichiers</translation>
    </message>
    <message>
        <source>Read as a regular expression (matched from the name&apos;s start)</source>
        <translation>Lu comme une expression régulière (comparée depuis le début du nom)</translation>
    </message>
    <message>
        <source>The target folder must be a folder inside the output folder, not an absolute path:
%1</source>
        <translation>Le dossier cible doit être un dossier situé dans le dossier de destination, pas un chemin absolu :
%1</translation>
    </message>
    <message>
        <source>The target folder must stay inside the output folder; &quot;..&quot; leads out of it:
%1</source>
        <translation>Le dossier cible doit rester dans le dossier de destination ; « .. » en fait sortir :
%1</translation>
    </message>
    <message>
        <source>Copy to the target folder</source>
        <translation>Copier dans le dossier cible</translation>
    </message>
    <message>
        <source>Rename in place</source>
        <translation>Renommer sur place</translation>
    </message>
    <message>
        <source>Move to the trash</source>
        <translation>Mettre à la corbeille</translation>
    </message>
    <message>
        <source>Leave it where it is</source>
        <translation>Laisser à sa place</translation>
    </message>
    <message>
        <source>Move to the target folder</source>
        <translation>Déplacer dans le dossier cible</translation>
    </message>
    <message>
        <source>skip the file</source>
        <translation>ignorer le fichier</translation>
    </message>
    <message>
        <source>same content: to Duplicates, else add a number</source>
        <translation>même contenu : vers les doublons, sinon ajouter un numéro</translation>
    </message>
    <message>
        <source>trash the file already there</source>
        <translation>mettre le fichier existant à la corbeille</translation>
    </message>
    <message>
        <source>add a number (_1, _2)</source>
        <translation>ajouter un numéro (_1, _2)</translation>
    </message>
    <message>
        <source>⚠️ Content Analysis is off (Settings tab): &quot;Contains Text&quot; and GPS conditions do not match any file</source>
        <translation>⚠️ L’analyse du contenu est désactivée (onglet Paramètres) : les conditions « Contient le texte » et GPS ne correspondent à aucun fichier</translation>
    </message>
    <message>
        <source>Edit Rule</source>
        <translation>Modifier la règle</translation>
    </message>
    <message>
        <source>New Rule</source>
        <translation>Nouvelle règle</translation>
    </message>
    <message>
        <source>e.g., Screenshots</source>
        <translation>p. ex. Captures d’écran</translation>
    </message>
    <message>
        <source>Rule &amp;Name:</source>
        <translation>&amp;Nom de la règle :</translation>
    </message>
    <message>
        <source>e.g., *screenshot*.png or invoice_.*\.pdf</source>
        <translation>p. ex. *screenshot*.png ou invoice_.*\.pdf</translation>
    </message>
    <message>
        <source>File &amp;Pattern:</source>
        <translation>&amp;Motif de fichier :</translation>
    </message>
    <message>
        <source>e.g., Screenshots or Finance/Invoices</source>
        <translation>p. ex. Captures ou Finances/Factures</translation>
    </message>
    <message>
        <source>&amp;Target Folder:</source>
        <translation>Dossier &amp;cible :</translation>
    </message>
    <message>
        <source>P&amp;riority:</source>
        <translation>P&amp;riorité :</translation>
    </message>
    <message>
        <source>&amp;Enabled</source>
        <translation>&amp;Activée</translation>
    </message>
    <message>
        <source>Additional Conditions (Optional)</source>
        <translation>Conditions supplémentaires (facultatives)</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Sans limite</translation>
    </message>
    <message>
        <source>File Size:</source>
        <translation>Taille du fichier :</translation>
    </message>
    <message>
        <source>Min (MB):</source>
        <translation>Min. (Mo) :</translation>
    </message>
    <message>
        <source>Max (MB):</source>
        <translation>Max. (Mo) :</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>Indifférent</translation>
    </message>
    <message>
        <source>File Age:</source>
        <translation>Âge du fichier :</translation>
    </message>
    <message>
        <source>Older than (days):</source>
        <translation>Plus ancien que (jours) :</translation>
    </message>
    <message>
        <source>Newer than (days):</source>
        <translation>Plus récent que (jours) :</translation>
    </message>
    <message>
        <source>Text to search in file content</source>
        <translation>Texte à rechercher dans le contenu du fichier</translation>
    </message>
    <message>
        <source>Contains Text:</source>
        <translation>Contient le texte :</translation>
    </message>
    <message>
        <source>💾 Save Rule</source>
        <translation>💾 Enregistrer la règle</translation>
    </message>
    <message>
        <source>Save Rule</source>
        <translation>Enregistrer la règle</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Files It Would Take</source>
        <translation>Fichiers qu’elle prendrait</translation>
    </message>
    <message>
        <source>What To Do</source>
        <translation>Que faire</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>Action :</translation>
    </message>
    <message>
        <source>e.g., {date:yyyy-MM} {name}{ext} (empty: keep the name)</source>
        <translation>p. ex. {date:yyyy-MM} {name}{ext} (vide : garder le nom)</translation>
    </message>
    <message>
        <source>{name} {ext} {category} {rule} {date:FORMAT} {today:FORMAT} {counter}</source>
        <translation>{name} {ext} {category} {rule} {date:FORMAT} {today:FORMAT} {counter}</translation>
    </message>
    <message>
        <source>New Name:</source>
        <translation>Nouveau nom :</translation>
    </message>
    <message>
        <source>If the name is taken:</source>
        <translation>Si le nom est déjà pris :</translation>
    </message>
    <message>
        <source>All conditions must hold</source>
        <translation>Toutes les conditions doivent être remplies</translation>
    </message>
    <message>
        <source>Any condition is enough</source>
        <translation>Une seule condition suffit</translation>
    </message>
    <message>
        <source>Conditions:</source>
        <translation>Conditions :</translation>
    </message>
    <message>
        <source>⚠️ A rename needs a new name</source>
        <translation>⚠️ Un renommage demande un nouveau nom</translation>
    </message>
    <message>
        <source>The name stays</source>
        <translation>Le nom reste le même</translation>
    </message>
    <message>
        <source>example.txt becomes </source>
        <translation>example.txt devient </translation>
    </message>
    <message>
        <source>The rules file holds %1 here; it is kept unless you change this value.</source>
        <translation>Le fichier de règles contient ici %1 ; cette valeur est conservée tant que vous ne la modifiez pas.</translation>
    </message>
    <message>
        <source>Validation</source>
        <translation>Validation</translation>
    </message>
    <message>
        <source>Please enter a rule name</source>
        <translation>Saisissez un nom de règle</translation>
    </message>
    <message>
        <source>Please enter a file pattern</source>
        <translation>Saisissez un motif de fichier</translation>
    </message>
    <message>
        <source>Please enter a target folder</source>
        <translation>Saisissez un dossier cible</translation>
    </message>
    <message>
        <source>The file pattern is not a valid regular expression:
%1</source>
        <translation>Le motif de fichier n’est pas une expression régulière valide :
%1</translation>
    </message>
    <message>
        <source>Pattern Matches Every File</source>
        <translation>Le motif correspond à tous les fichiers</translation>
    </message>
    <message>
        <source>The regular expression %1 matches every file name, so this rule would take every file.

Save it anyway?</source>
        <translation>L’expression régulière %1 correspond à tous les noms de fichiers : cette règle prendrait donc tous les fichiers.

L’enregistrer quand même ?</translation>
    </message>
    <message>
        <source>Please enter the new name for the rename</source>
        <translation>Saisissez le nouveau nom pour le renommage</translation>
    </message>
    <message>
        <source>Invalid new name: %1</source>
        <translation>Nouveau nom non valide : %1</translation>
    </message>
    <message>
        <source>Watch Folders</source>
        <translation>Dossiers surveillés</translation>
    </message>
    <message>
        <source>%1 (not a watch folder now)</source>
        <translation>%1 (n’est plus un dossier surveillé)</translation>
    </message>
    <message>
        <source>Apply the rule to %1</source>
        <translation>Appliquer la règle à %1</translation>
    </message>
    <message>
        <source>The rule takes only files in the ticked folders</source>
        <translation>La règle ne prend que les fichiers des dossiers cochés</translation>
    </message>
    <message>
        <source>No folder ticked: the rule applies to all folders</source>
        <translation>Aucun dossier coché : la règle s’applique à tous les dossiers</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::RulePreview</name>
    <message>
        <source>stays: </source>
        <translation>reste : </translation>
    </message>
    <message>
        <source>Type a pattern to see the files it takes</source>
        <translation>Saisissez un motif pour voir les fichiers qu’il prend</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Would</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Looking at the watch folder…</source>
        <translation>Examen du dossier surveillé…</translation>
    </message>
    <message>
        <source>The first %1 files this rule takes</source>
        <translation>Les %1 premiers fichiers que prend cette règle</translation>
    </message>
    <message>
        <source>No file in the watch folder fits this rule</source>
        <translation>Aucun fichier du dossier surveillé ne correspond à cette règle</translation>
    </message>
    <message>
        <source>The files that fit are not taken by a run</source>
        <translation>Les fichiers correspondants ne sont pas pris par une exécution</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) this rule takes</source>
        <translation>
            <numerusform>%n fichier pris par cette règle</numerusform>
            <numerusform>%n fichiers pris par cette règle</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ordivane::ui::RulesManager</name>
    <message>
        <source>Move</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Corbeille</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Laisser</translation>
    </message>
    <message>
        <source> to </source>
        <translation> en </translation>
    </message>
    <message>
        <source> as </source>
        <translation> sous </translation>
    </message>
    <message>
        <source> (⚠️ bad new name)</source>
        <translation> (⚠️ nouveau nom non valide)</translation>
    </message>
    <message>
        <source>; if taken: </source>
        <translation> ; si déjà pris : </translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Smart Rules Manager</source>
        <translation>Gestionnaire de règles</translation>
    </message>
    <message>
        <source>📏 Smart Organization Rules</source>
        <translation>📏 Règles de rangement intelligentes</translation>
    </message>
    <message>
        <source>Create custom rules to automatically organize files based on patterns and conditions.
Rules are checked in priority order (highest first).</source>
        <translation>Créez des règles personnalisées pour ranger automatiquement les fichiers selon des motifs et des conditions.
Les règles sont examinées par ordre de priorité (la plus haute d’abord).</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorité</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Motif</translation>
    </message>
    <message>
        <source>Target Folder</source>
        <translation>Dossier cible</translation>
    </message>
    <message>
        <source>Conditions</source>
        <translation>Conditions</translation>
    </message>
    <message>
        <source>Does</source>
        <translation>Effet</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>➕ Add Rule</source>
        <translation>➕ Ajouter une règle</translation>
    </message>
    <message>
        <source>Add Rule</source>
        <translation>Ajouter une règle</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Edit rule %1</source>
        <translation>Modifier la règle %1</translation>
    </message>
    <message>
        <source>Disable rule %1</source>
        <translation>Désactiver la règle %1</translation>
    </message>
    <message>
        <source>Enable rule %1</source>
        <translation>Activer la règle %1</translation>
    </message>
    <message>
        <source>Delete rule %1</source>
        <translation>Supprimer la règle %1</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>Confirmer la suppression</translation>
    </message>
    <message>
        <source>Delete rule &apos;%1&apos;?</source>
        <translation>Supprimer la règle « %1 » ?</translation>
    </message>
    <message numerus="yes">
        <source>%n condition(s)</source>
        <translation>
            <numerusform>%n condition</numerusform>
            <numerusform>%n conditions</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ordivane::ui::RulesTab</name>
    <message>
        <source>📏 Smart Organization Rules</source>
        <translation>📏 Règles de rangement intelligentes</translation>
    </message>
    <message>
        <source>Create custom rules to automatically organize files based on patterns, size, age, and content. Rules are applied before standard classification.</source>
        <translation>Créez des règles personnalisées pour ranger automatiquement les fichiers selon leur motif, leur taille, leur âge et leur contenu. Les règles passent avant la classification standard.</translation>
    </message>
    <message>
        <source>Active Rules</source>
        <translation>Règles actives</translation>
    </message>
    <message>
        <source>⚙️ &amp;Manage Rules</source>
        <translation>⚙️ &amp;Gérer les règles</translation>
    </message>
    <message>
        <source>🧪 &amp;Test Rules</source>
        <translation>🧪 &amp;Tester les règles</translation>
    </message>
    <message>
        <source>Rule Examples</source>
        <translation>Exemples de règles</translation>
    </message>
    <message>
        <source>
    Example Rules:

    1. Screenshots → Screenshots folder
    Pattern: *screenshot*
    
    2. Large Videos → Videos/Large
    Pattern: *.mp4
    Condition: Size &gt; 100 MB
    
    3. Old Documents → Archive
    Pattern: *.pdf
    Condition: Older than 365 days
    
    4. Invoices → Finance/Invoices
    Pattern: *invoice*
    Condition: Extension: .pdf
    
    5. Photos with GPS → Photos/Locations
    Pattern: *.jpg
    Condition: Has GPS metadata
        </source>
        <translation>
    Exemples de règles :

    1. Captures d’écran → dossier Screenshots
    Motif : *screenshot*
    
    2. Grandes vidéos → Videos/Large
    Motif : *.mp4
    Condition : taille &gt; 100 Mo
    
    3. Anciens documents → Archive
    Motif : *.pdf
    Condition : plus de 365 jours
    
    4. Factures → Finance/Invoices
    Motif : *invoice*
    Condition : extension .pdf
    
    5. Photos avec GPS → Photos/Locations
    Motif : *.jpg
    Condition : contient des métadonnées GPS
        </translation>
    </message>
</context>
<context>
    <name>ordivane::ui::SettingsTab</name>
    <message>
        <source>⚡ Performance Settings</source>
        <translation>⚡ Performances</translation>
    </message>
    <message>
        <source> MB</source>
        <translation> Mo</translation>
    </message>
    <message>
        <source> sec</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Max File Size (MB):</source>
        <translation>Taille maximale des fichiers (Mo) :</translation>
    </message>
    <message>
        <source>Scan Interval (seconds):</source>
        <translation>Intervalle d’analyse (secondes) :</translation>
    </message>
    <message>
        <source>A file is taken only once its size and modification time have not changed for this long. Raise it for a network share or a slow disk.</source>
        <translation>Un fichier n’est pris que lorsque sa taille et sa date de modification n’ont pas changé pendant cette durée. Augmentez-la pour un partage réseau ou un disque lent.</translation>
    </message>
    <message>
        <source>Wait before organizing (seconds):</source>
        <translation>Attente avant rangement (secondes) :</translation>
    </message>
    <message>
        <source>🎯 File Type Filters</source>
        <translation>🎯 Filtres de types de fichiers</translation>
    </message>
    <message>
        <source>Only process these file types (leave empty for all):</source>
        <translation>Ne traiter que ces types de fichiers (vide pour tous) :</translation>
    </message>
    <message>
        <source>e.g., .pdf, .jpg, .docx</source>
        <translation>p. ex. .pdf, .jpg, .docx</translation>
    </message>
    <message>
        <source>🔧 Advanced Options</source>
        <translation>🔧 Options avancées</translation>
    </message>
    <message>
        <source>Monitor subfolders recursively</source>
        <translation>Surveiller aussi les sous-dossiers</translation>
    </message>
    <message>
        <source>Include hidden files</source>
        <translation>Inclure les fichiers cachés</translation>
    </message>
    <message>
        <source>Also organize files and enter folders whose names start with &quot;.&quot;</source>
        <translation>Ranger aussi les fichiers et parcourir les dossiers dont le nom commence par « . »</translation>
    </message>
    <message>
        <source>Create backup before moving files</source>
        <translation>Faire une sauvegarde avant de déplacer les fichiers</translation>
    </message>
    <message>
        <source>Enable detailed logging</source>
        <translation>Activer la journalisation détaillée</translation>
    </message>
    <message>
        <source>Backup Folder:</source>
        <translation>Dossier de sauvegarde :</translation>
    </message>
    <message>
        <source>Auto: Output Folder/Backups/&lt;date&gt;</source>
        <translation>Auto : dossier de destination/Backups/&lt;date&gt;</translation>
    </message>
    <message>
        <source>Each backup goes into a folder named after the day, inside this folder</source>
        <translation>Chaque sauvegarde va, dans ce dossier, dans un sous-dossier portant la date du jour</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>♻️ Duplicates</source>
        <translation>♻️ Doublons</translation>
    </message>
    <message>
        <source>A file seen before:</source>
        <translation>Un fichier déjà vu :</translation>
    </message>
    <message>
        <source>Move to the Duplicates folder</source>
        <translation>Déplacer dans le dossier Duplicates</translation>
    </message>
    <message>
        <source>Move to the trash</source>
        <translation>Mettre à la corbeille</translation>
    </message>
    <message>
        <source>Leave it in place</source>
        <translation>La laisser en place</translation>
    </message>
    <message>
        <source>Keep the copy with the original-looking name</source>
        <translation>Garder la copie au nom d’origine apparent</translation>
    </message>
    <message>
        <source>invoice.pdf is kept and invoice(1).pdf is the duplicate, whichever came first</source>
        <translation>invoice.pdf est gardé et invoice(1).pdf est le doublon, quel que soit celui arrivé en premier</translation>
    </message>
    <message>
        <source>🚀 Advanced Features</source>
        <translation>🚀 Fonctions avancées</translation>
    </message>
    <message>
        <source>Enable Content Analysis</source>
        <translation>Activer l’analyse du contenu</translation>
    </message>
    <message>
        <source>Extract text and metadata from files for smarter organization</source>
        <translation>Extraire le texte et les métadonnées des fichiers pour un rangement plus fin</translation>
    </message>
    <message>
        <source>Enable Smart Rules Engine</source>
        <translation>Activer le moteur de règles</translation>
    </message>
    <message>
        <source>Create custom rules based on file name, size, age, and content</source>
        <translation>Créer des règles selon le nom, la taille, l’âge et le contenu des fichiers</translation>
    </message>
    <message>
        <source>Enable Visual Analytics</source>
        <translation>Activer les analyses visuelles</translation>
    </message>
    <message>
        <source>Display charts and graphs in the Analytics tab</source>
        <translation>Afficher des graphiques dans l’onglet Analyses</translation>
    </message>
    <message>
        <source>💡 Advanced features will automatically use available system capabilities</source>
        <translation>💡 Les fonctions avancées utilisent automatiquement les capacités disponibles du système</translation>
    </message>
    <message>
        <source>🧭 Batches &amp;&amp; Startup</source>
        <translation>🧭 Lots et démarrage</translation>
    </message>
    <message>
        <source>Preview before a batch</source>
        <translation>Aperçu avant un lot</translation>
    </message>
    <message>
        <source>Show where each file would go, and choose the files, before a batch</source>
        <translation>Avant un lot, montrer où irait chaque fichier et choisir les fichiers</translation>
    </message>
    <message>
        <source>Start Ordivane when I log in</source>
        <translation>Démarrer Ordivane à l’ouverture de session</translation>
    </message>
    <message>
        <source>💾 Database Management</source>
        <translation>💾 Gestion de la base de données</translation>
    </message>
    <message>
        <source>Store operation history, statistics, and enable undo functionality</source>
        <translation>Conserve l’historique des opérations et les statistiques, et permet l’annulation</translation>
    </message>
    <message>
        <source>📜 &amp;View History</source>
        <translation>📜 &amp;Voir l’historique</translation>
    </message>
    <message>
        <source>🔧 &amp;Optimize Database</source>
        <translation>🔧 &amp;Optimiser la base de données</translation>
    </message>
    <message>
        <source>🗑️ &amp;Clear Old Data</source>
        <translation>🗑️ Effacer les &amp;anciennes données</translation>
    </message>
    <message>
        <source>⚙️ Configuration</source>
        <translation>⚙️ Configuration</translation>
    </message>
    <message>
        <source>💾 &amp;Save Configuration</source>
        <translation>💾 &amp;Enregistrer la configuration</translation>
    </message>
    <message>
        <source>📂 &amp;Load Configuration</source>
        <translation>📂 Charger &amp;la configuration</translation>
    </message>
    <message>
        <source>🔄 &amp;Reset to Defaults</source>
        <translation>🔄 &amp;Rétablir les valeurs par défaut</translation>
    </message>
    <message>
        <source>🔄 Updates &amp;&amp; Information</source>
        <translation>🔄 Mises à jour et informations</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Version %2</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Version %2</translation>
    </message>
    <message>
        <source>Keep your application up to date with the latest features and bug fixes.</source>
        <translation>Gardez l’application à jour avec les dernières fonctionnalités et corrections.</translation>
    </message>
    <message>
        <source>🔄 Check for &amp;Updates</source>
        <translation>🔄 Rechercher des mises à &amp;jour</translation>
    </message>
    <message>
        <source>ℹ️ &amp;About</source>
        <translation>ℹ️ À &amp;propos</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::StatisticsTables</name>
    <message>
        <source>&amp;Time Range:</source>
        <translation>&amp;Période :</translation>
    </message>
    <message>
        <source>📈 Statistics Overview</source>
        <translation>📈 Aperçu des statistiques</translation>
    </message>
    <message>
        <source>Metric</source>
        <translation>Indicateur</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>🔄 Refresh Statistics</source>
        <translation>🔄 Actualiser les statistiques</translation>
    </message>
    <message>
        <source>Refresh Statistics</source>
        <translation>Actualiser les statistiques</translation>
    </message>
    <message>
        <source>📊 Files by Category</source>
        <translation>📊 Fichiers par catégorie</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Total Files Processed</source>
        <translation>Fichiers traités au total</translation>
    </message>
    <message>
        <source>Duplicates Detected</source>
        <translation>Doublons détectés</translation>
    </message>
    <message>
        <source>Errors Encountered</source>
        <translation>Erreurs rencontrées</translation>
    </message>
    <message>
        <source>Success Rate</source>
        <translation>Taux de réussite</translation>
    </message>
    <message>
        <source>Database Size</source>
        <translation>Taille de la base de données</translation>
    </message>
    <message>
        <source>Active Since</source>
        <translation>Actif depuis</translation>
    </message>
    <message>
        <source>No files organized yet</source>
        <translation>Aucun fichier rangé pour l’instant</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::SystemTrayManager</name>
    <message>
        <source>Show Window</source>
        <translation>Afficher la fenêtre</translation>
    </message>
    <message>
        <source>Start Monitoring</source>
        <translation>Démarrer la surveillance</translation>
    </message>
    <message>
        <source>Quick Actions</source>
        <translation>Actions rapides</translation>
    </message>
    <message>
        <source>Open Watch Folder</source>
        <translation>Ouvrir le dossier surveillé</translation>
    </message>
    <message>
        <source>Open Output Folder</source>
        <translation>Ouvrir le dossier de destination</translation>
    </message>
    <message>
        <source>View Statistics</source>
        <translation>Voir les statistiques</translation>
    </message>
    <message>
        <source>View Logs</source>
        <translation>Voir les journaux</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Minimized to Tray</source>
        <translation>Réduit dans la zone de notification</translation>
    </message>
    <message>
        <source>Ordivane is running in the background</source>
        <translation>Ordivane fonctionne en arrière-plan</translation>
    </message>
    <message>
        <source>Hide to Tray</source>
        <translation>Masquer dans la zone de notification</translation>
    </message>
    <message>
        <source>Stop Monitoring</source>
        <translation>Arrêter la surveillance</translation>
    </message>
    <message>
        <source>Ordivane (Active)</source>
        <translation>Ordivane (actif)</translation>
    </message>
    <message>
        <source>Ordivane (Stopped)</source>
        <translation>Ordivane (arrêté)</translation>
    </message>
    <message>
        <source>File Organized</source>
        <translation>Fichier rangé</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Failed to organize: %1</source>
        <translation>Échec du rangement : %1</translation>
    </message>
    <message>
        <source>Organized %1/%2 files (%3% success)</source>
        <translation>%1/%2 fichiers rangés (%3 % de réussite)</translation>
    </message>
    <message>
        <source>Batch Complete</source>
        <translation>Lot terminé</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::VisualAnalytics</name>
    <message>
        <source>Storage (MB)</source>
        <translation>Espace (Mo)</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Files Organized</source>
        <translation>Fichiers rangés</translation>
    </message>
    <message>
        <source>Last 24 Hours</source>
        <translation>Dernières 24 heures</translation>
    </message>
    <message>
        <source>Last 7 Days</source>
        <translation>7 derniers jours</translation>
    </message>
    <message>
        <source>Last 30 Days</source>
        <translation>30 derniers jours</translation>
    </message>
    <message>
        <source>Last 90 Days</source>
        <translation>90 derniers jours</translation>
    </message>
    <message>
        <source>Last Year</source>
        <translation>Dernière année</translation>
    </message>
    <message>
        <source>All Time</source>
        <translation>Depuis le début</translation>
    </message>
    <message>
        <source>1 category</source>
        <translation>1 catégorie</translation>
    </message>
    <message>
        <source>No files organized yet</source>
        <translation>Aucun fichier rangé pour l’instant</translation>
    </message>
    <message>
        <source>📊 %1 files  •  💾 %2 MB  •  📁 %3</source>
        <translation>📊 %1 fichiers  •  💾 %2 Mo  •  📁 %3</translation>
    </message>
    <message>
        <source>/day</source>
        <translation>/jour</translation>
    </message>
    <message>
        <source>Other (%1)</source>
        <translation>Autres (%1)</translation>
    </message>
    <message>
        <source>%1: %2 files (%3%)</source>
        <translation>%1 : %2 fichiers (%3 %)</translation>
    </message>
    <message>
        <source>📁

No files organized yet
Start monitoring to see data</source>
        <translation>📁

Aucun fichier rangé pour l’instant
Lancez la surveillance pour voir des données</translation>
    </message>
    <message>
        <source>💾

No storage data yet
Organize files to track usage</source>
        <translation>💾

Pas encore de données d’espace
Rangez des fichiers pour suivre l’occupation</translation>
    </message>
    <message>
        <source>📈

No activity yet
Start organizing to track progress</source>
        <translation>📈

Pas encore d’activité
Commencez à ranger pour suivre la progression</translation>
    </message>
    <message>
        <source>📊 STATISTICS SUMMARY</source>
        <translation>📊 RÉSUMÉ DES STATISTIQUES</translation>
    </message>
    <message>
        <source>FILES BY CATEGORY</source>
        <translation>FICHIERS PAR CATÉGORIE</translation>
    </message>
    <message>
        <source>No data available</source>
        <translation>Aucune donnée disponible</translation>
    </message>
    <message>
        <source>files</source>
        <translation>fichiers</translation>
    </message>
    <message>
        <source>Visual Analytics Dashboard</source>
        <translation>Tableau de bord des analyses</translation>
    </message>
    <message>
        <source>Real-time insights and performance metrics</source>
        <translation>Aperçus et indicateurs en temps réel</translation>
    </message>
    <message>
        <source>● LIVE</source>
        <translation>● EN DIRECT</translation>
    </message>
    <message>
        <source>Time Range:</source>
        <translation>Période :</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Chargement...</translation>
    </message>
    <message>
        <source>📤 Export</source>
        <translation>📤 Exporter</translation>
    </message>
    <message>
        <source>🔄 Refresh</source>
        <translation>🔄 Actualiser</translation>
    </message>
    <message>
        <source>Total Files</source>
        <translation>Fichiers au total</translation>
    </message>
    <message>
        <source>Total Storage</source>
        <translation>Espace total</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Catégories</translation>
    </message>
    <message>
        <source>Processing Speed</source>
        <translation>Vitesse de traitement</translation>
    </message>
    <message>
        <source>0/day</source>
        <translation>0/jour</translation>
    </message>
    <message>
        <source>📊 Files by Category</source>
        <translation>📊 Fichiers par catégorie</translation>
    </message>
    <message>
        <source>💾 Storage Usage by Category</source>
        <translation>💾 Espace occupé par catégorie</translation>
    </message>
    <message>
        <source>📈 Files Organized Over Time</source>
        <translation>📈 Fichiers rangés au fil du temps</translation>
    </message>
    <message>
        <source>📊 Statistics Overview</source>
        <translation>📊 Aperçu des statistiques</translation>
    </message>
    <message>
        <source>💡 &lt;b&gt;Qt Charts must be installed to get visual charts.&lt;/b&gt; Install it with &lt;code style=&quot;background-color: #1e1e1e; color: #00a2e8;&quot;&gt;&amp;nbsp;sudo apt-get install qt6-charts-dev&amp;nbsp;&lt;/code&gt; and build with ORDIVANE_WITH_CHARTS=ON.&lt;br&gt;&lt;br&gt;Showing text-based statistics below:</source>
        <translation>💡 &lt;b&gt;Qt Charts doit être installé pour obtenir des graphiques.&lt;/b&gt; Installez-le avec &lt;code style=&quot;background-color: #1e1e1e; color: #00a2e8;&quot;&gt;&amp;nbsp;sudo apt-get install qt6-charts-dev&amp;nbsp;&lt;/code&gt; et compilez avec ORDIVANE_WITH_CHARTS=ON.&lt;br&gt;&lt;br&gt;Statistiques sous forme de texte ci-dessous :</translation>
    </message>
    <message>
        <source>Export Analytics</source>
        <translation>Exporter les analyses</translation>
    </message>
    <message>
        <source>JSON Files (*.json)</source>
        <translation>Fichiers JSON (*.json)</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Succès</translation>
    </message>
    <message>
        <source>Data exported to:
</source>
        <translation>Données exportées vers :
</translation>
    </message>
    <message numerus="yes">
        <source>%n categories</source>
        <translation>
            <numerusform>%n catégorie</numerusform>
            <numerusform>%n catégories</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ordivane::ui::WatchFolderList</name>
    <message>
        <source>More Folders</source>
        <translation>Autres dossiers</translation>
    </message>
    <message>
        <source>Subfolders</source>
        <translation>Sous-dossiers</translation>
    </message>
    <message>
        <source>More watch folders</source>
        <translation>Autres dossiers surveillés</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Add a watch folder</source>
        <translation>Ajouter un dossier surveillé</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Auto: Folder/Organized</source>
        <translation>Auto : dossier/Organized</translation>
    </message>
    <message>
        <source>Only the folder on the left is watched.</source>
        <translation>Seul le dossier de gauche est surveillé.</translation>
    </message>
    <message>
        <source>Watch %1</source>
        <translation>Surveiller %1</translation>
    </message>
    <message>
        <source>Output folder of %1</source>
        <translation>Dossier de sortie de %1</translation>
    </message>
    <message>
        <source>Include the subfolders of %1</source>
        <translation>Inclure les sous-dossiers de %1</translation>
    </message>
    <message>
        <source>Choose the output folder of %1</source>
        <translation>Choisir le dossier de sortie de %1</translation>
    </message>
    <message>
        <source>Remove the watch folder %1</source>
        <translation>Retirer le dossier surveillé %1</translation>
    </message>
</context>
</TS>
