<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>ordivane::ui::BatchPreviewDialog</name>
    <message>
        <source>Batch Preview</source>
        <translation>Stapelvorschau</translation>
    </message>
    <message>
        <source>Planning %1 files...</source>
        <translation>%1 Dateien werden geplant...</translation>
    </message>
    <message>
        <source>Batch plan</source>
        <translation>Stapelplan</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>Select &amp;none</source>
        <translation>&amp;Keine auswählen</translation>
    </message>
    <message>
        <source>Organize 0 files</source>
        <translation>0 Dateien ordnen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>stays (%1)</source>
        <translation>bleibt (%1)</translation>
    </message>
    <message>
        <source>No files to organize</source>
        <translation>Keine Dateien zu ordnen</translation>
    </message>
    <message>
        <source>Organize 1 file</source>
        <translation>1 Datei ordnen</translation>
    </message>
    <message>
        <source>Organize %1 files</source>
        <translation>%1 Dateien ordnen</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::DashboardTab</name>
    <message>
        <source>▶️  &amp;Start</source>
        <translation>▶️  &amp;Starten</translation>
    </message>
    <message>
        <source>⏹️  S&amp;top</source>
        <translation>⏹️  Anhal&amp;ten</translation>
    </message>
    <message>
        <source>📜 &amp;History &amp;&amp; Undo</source>
        <translation>📜 &amp;Verlauf &amp;&amp; Rückgängig</translation>
    </message>
    <message>
        <source>📁 Folder Configuration</source>
        <translation>📁 Ordnereinstellungen</translation>
    </message>
    <message>
        <source>Select a folder to monitor...</source>
        <translation>Einen zu überwachenden Ordner wählen...</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>&amp;Watch Folder:</source>
        <translation>Über&amp;wachungsordner:</translation>
    </message>
    <message>
        <source>Browse for the watch folder</source>
        <translation>Überwachungsordner suchen</translation>
    </message>
    <message>
        <source>Auto: Watch Folder/Organized</source>
        <translation>Automatisch: Überwachungsordner/Organized</translation>
    </message>
    <message>
        <source>O&amp;utput Folder:</source>
        <translation>&amp;Ausgabeordner:</translation>
    </message>
    <message>
        <source>Browse for the output folder</source>
        <translation>Ausgabeordner suchen</translation>
    </message>
    <message>
        <source>🎯 Operation Mode</source>
        <translation>🎯 Betriebsart</translation>
    </message>
    <message>
        <source>⚡ Continuous Monitoring</source>
        <translation>⚡ Dauerüberwachung</translation>
    </message>
    <message>
        <source>Watch folder 24/7 and organize files as they arrive</source>
        <translation>Ordner rund um die Uhr überwachen und Dateien beim Eintreffen ordnen</translation>
    </message>
    <message>
        <source>📦 One-Time Batch Organization</source>
        <translation>📦 Einmalige Stapelsortierung</translation>
    </message>
    <message>
        <source>Organize existing files once and stop automatically</source>
        <translation>Vorhandene Dateien einmal ordnen und dann automatisch anhalten</translation>
    </message>
    <message>
        <source>💡 Tip: Use Continuous for ongoing monitoring, Batch for cleanup tasks</source>
        <translation>💡 Tipp: Dauerüberwachung für laufende Überwachung, Stapel zum Aufräumen</translation>
    </message>
    <message>
        <source>⚙️ Quick Options</source>
        <translation>⚙️ Schnelloptionen</translation>
    </message>
    <message>
        <source>🔍 Enable &amp;Duplicate Detection</source>
        <translation>🔍 &amp;Duplikaterkennung aktivieren</translation>
    </message>
    <message>
        <source>Detect and move duplicate files</source>
        <translation>Doppelte Dateien erkennen und verschieben</translation>
    </message>
    <message>
        <source>🤖 Enable &amp;AI Classification</source>
        <translation>🤖 &amp;KI-Klassifizierung aktivieren</translation>
    </message>
    <message>
        <source>Use intelligent name-based classification</source>
        <translation>Intelligente Klassifizierung anhand des Namens verwenden</translation>
    </message>
    <message>
        <source>⚡ Auto-o&amp;rganize on file creation</source>
        <translation>⚡ &amp;Neue Dateien automatisch ordnen</translation>
    </message>
    <message>
        <source>🔔 Desktop &amp;Notifications</source>
        <translation>🔔 Desktop-&amp;Benachrichtigungen</translation>
    </message>
    <message>
        <source>📊 System Status</source>
        <translation>📊 Systemstatus</translation>
    </message>
    <message>
        <source>🔴 Status: Stopped</source>
        <translation>🔴 Status: Angehalten</translation>
    </message>
    <message>
        <source>📝 Real-time Activity Feed</source>
        <translation>📝 Aktivitäten in Echtzeit</translation>
    </message>
    <message>
        <source>C&amp;lear Activity</source>
        <translation>Aktivitäten &amp;leeren</translation>
    </message>
    <message>
        <source>Files Processed: %1
Duplicates Found: %2
Errors: %3</source>
        <translation>Verarbeitete Dateien: %1
Gefundene Duplikate: %2
Fehler: %3</translation>
    </message>
    <message>
        <source>📂 Organize existing files when monitoring starts</source>
        <translation>📂 Vorhandene Dateien beim Start der Überwachung ordnen</translation>
    </message>
    <message>
        <source>Continuous mode first takes what already lies in each folder</source>
        <translation>Die Dauerüberwachung nimmt zuerst, was schon in jedem Ordner liegt</translation>
    </message>
    <message>
        <source>On</source>
        <translation>An</translation>
    </message>
    <message>
        <source>Switched off, a run leaves this folder alone</source>
        <translation>Ausgeschaltet lässt ein Lauf diesen Ordner in Ruhe</translation>
    </message>
    <message>
        <source>Watch this folder</source>
        <translation>Diesen Ordner überwachen</translation>
    </message>
    <message>
        <source>Watch %1</source>
        <translation>%1 überwachen</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::FileNotices</name>
    <message>
        <source>File Organized</source>
        <translation>Datei einsortiert</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Failed to organize: %1</source>
        <translation>Einsortieren fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Failed to organize %1 files</source>
        <translation>%1 Dateien konnten nicht einsortiert werden</translation>
    </message>
    <message>
        <source>Organized %1 files</source>
        <translation>%1 Dateien einsortiert</translation>
    </message>
    <message>
        <source>Organized 1 file</source>
        <translation>1 Datei einsortiert</translation>
    </message>
    <message>
        <source>1 could not be organized</source>
        <translation>1 konnte nicht einsortiert werden</translation>
    </message>
    <message>
        <source>%1 could not be organized</source>
        <translation>%1 konnten nicht einsortiert werden</translation>
    </message>
    <message>
        <source>Files Organized</source>
        <translation>Dateien einsortiert</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::FolderOpener</name>
    <message>
        <source>Folder Not Found</source>
        <translation>Ordner nicht gefunden</translation>
    </message>
    <message>
        <source>The folder does not exist:
%1</source>
        <translation>Der Ordner existiert nicht:
%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Failed to open folder:
%1</source>
        <translation>Der Ordner konnte nicht geöffnet werden:
%1</translation>
    </message>
    <message>
        <source>the shell could not open the folder</source>
        <translation>die Shell konnte den Ordner nicht öffnen</translation>
    </message>
    <message>
        <source>the program &quot;%1&quot; was not found</source>
        <translation>das Programm „%1“ wurde nicht gefunden</translation>
    </message>
    <message>
        <source>the program &quot;%1&quot; was not found; install the package xdg-utils, which provides it</source>
        <translation>das Programm „%1“ wurde nicht gefunden; installieren Sie das Paket xdg-utils, das es enthält</translation>
    </message>
    <message>
        <source>could not start &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not open the folder (exit status %2)</source>
        <translation>„%1“ konnte den Ordner nicht öffnen (Exit-Status %2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ended abnormally</source>
        <translation>„%1“ wurde unerwartet beendet</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::HistoryViewer</name>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>A folder</source>
        <translation>Ein Ordner</translation>
    </message>
    <message>
        <source>A file</source>
        <translation>Eine Datei</translation>
    </message>
    <message>
        <source>Something</source>
        <translation>Etwas</translation>
    </message>
    <message>
        <source>Cannot undo: %1 already exists at the original location:
%2

Nothing was moved or overwritten. The file is still at:
%3</source>
        <translation>Rückgängig nicht möglich: %1 ist am ursprünglichen Ort bereits vorhanden:
%2

Nichts wurde verschoben oder überschrieben. Die Datei liegt weiterhin hier:
%3</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>Operation History &amp; Undo</source>
        <translation>Vorgangsverlauf &amp; Rückgängig</translation>
    </message>
    <message>
        <source>📜 File Organization History</source>
        <translation>📜 Verlauf der Dateisortierung</translation>
    </message>
    <message>
        <source>Recent Operations</source>
        <translation>Letzte Vorgänge</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Sessions</source>
        <translation>Sitzungen</translation>
    </message>
    <message>
        <source>🔄 Refresh</source>
        <translation>🔄 Aktualisieren</translation>
    </message>
    <message>
        <source>📤 Export Data</source>
        <translation>📤 Daten exportieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Suche:</translation>
    </message>
    <message>
        <source>Enter filename to search...</source>
        <translation>Dateinamen zum Suchen eingeben...</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Nach</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>Select an operation to undo</source>
        <translation>Einen Vorgang zum Rückgängigmachen auswählen</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Gesamtgröße</translation>
    </message>
    <message>
        <source>Duplicates</source>
        <translation>Duplikate</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End Time</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Watch Folder</source>
        <translation>Überwachungsordner</translation>
    </message>
    <message>
        <source>Files Processed</source>
        <translation>Verarbeitete Dateien</translation>
    </message>
    <message>
        <source>Backup copy: %1</source>
        <translation>Sicherungskopie: %1</translation>
    </message>
    <message>
        <source>↩️ Undo</source>
        <translation>↩️ Rückgängig</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>%1 rückgängig machen</translation>
    </message>
    <message>
        <source>Move %1 back to %2</source>
        <translation>%1 zurück nach %2 verschieben</translation>
    </message>
    <message>
        <source>Showing %1 operations</source>
        <translation>%1 Vorgänge angezeigt</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Failed to load history:
</source>
        <translation>Der Verlauf konnte nicht geladen werden:
</translation>
    </message>
    <message>
        <source>Operation not found</source>
        <translation>Vorgang nicht gefunden</translation>
    </message>
    <message>
        <source>Cannot Undo</source>
        <translation>Rückgängig nicht möglich</translation>
    </message>
    <message>
        <source>This operation has already been undone:
</source>
        <translation>Dieser Vorgang wurde bereits rückgängig gemacht:
</translation>
    </message>
    <message>
        <source>This operation moved no file, so there is nothing to undo:
</source>
        <translation>Dieser Vorgang hat keine Datei verschoben, es gibt also nichts rückgängig zu machen:
</translation>
    </message>
    <message>
        <source>Undo this operation?

File: %1
Will move from: %2
Back to: %3</source>
        <translation>Diesen Vorgang rückgängig machen?

Datei: %1
Wird verschoben von: %2
Zurück nach: %3</translation>
    </message>
    <message>
        <source>Confirm Undo</source>
        <translation>Rückgängig machen bestätigen</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Cannot undo: File not found at:
</source>
        <translation>Rückgängig nicht möglich: Datei nicht gefunden unter:
</translation>
    </message>
    <message>
        <source>Original Location Occupied</source>
        <translation>Ursprünglicher Ort belegt</translation>
    </message>
    <message>
        <source>Cannot undo: what is now at
%1
is not the file that was moved (%2).

Nothing was moved.</source>
        <translation>Rückgängig nicht möglich: Was jetzt unter
%1
liegt, ist nicht die verschobene Datei (%2).

Nichts wurde verschoben.</translation>
    </message>
    <message>
        <source>Failed to undo:
</source>
        <translation>Rückgängig machen fehlgeschlagen:
</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>File restored:
</source>
        <translation>Datei wiederhergestellt:
</translation>
    </message>
    <message>
        <source>Restored successfully</source>
        <translation>Erfolgreich wiederhergestellt</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Läuft...</translation>
    </message>
    <message>
        <source>Export Data</source>
        <translation>Daten exportieren</translation>
    </message>
    <message>
        <source>JSON Files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message>
        <source>Failed to export:
</source>
        <translation>Export fehlgeschlagen:
</translation>
    </message>
    <message>
        <source>Data exported to:
</source>
        <translation>Daten exportiert nach:
</translation>
    </message>
    <message>
        <source>↩️ Undo this run</source>
        <translation>↩️ Diesen Durchlauf rückgängig machen</translation>
    </message>
    <message>
        <source>Take back everything the selected run did, newest first</source>
        <translation>Alles zurücknehmen, was der gewählte Durchlauf getan hat, das Neueste zuerst</translation>
    </message>
    <message>
        <source>Undo this copy?

File: %1
The copy will be removed: %2
The original stays: %3</source>
        <translation>Diese Kopie rückgängig machen?

Datei: %1
Die Kopie wird entfernt: %2
Das Original bleibt: %3</translation>
    </message>
    <message>
        <source>Copy removed:
</source>
        <translation>Kopie entfernt:
</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... und %1 weitere</translation>
    </message>
    <message>
        <source>%1: the copy %2 is removed</source>
        <translation>%1: Die Kopie %2 wird entfernt</translation>
    </message>
    <message>
        <source>Undo Run</source>
        <translation>Durchlauf rückgängig machen</translation>
    </message>
    <message>
        <source>Nothing of this run is left to undo.</source>
        <translation>Von diesem Durchlauf ist nichts mehr rückgängig zu machen.</translation>
    </message>
    <message>
        <source>Undo this run, newest first?

Will be put back (%1):
%2</source>
        <translation>Diesen Durchlauf rückgängig machen, das Neueste zuerst?

Wird zurückgelegt (%1):
%2</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>nichts</translation>
    </message>
    <message>
        <source>

Cannot be undone (%1), left as they are:
%2</source>
        <translation>

Nicht rückgängig zu machen (%1), bleibt, wie es ist:
%2</translation>
    </message>
    <message>
        <source>Confirm Undo Run</source>
        <translation>Rückgängigmachen des Durchlaufs bestätigen</translation>
    </message>
    <message>
        <source>Undone: %1 of this run&apos;s operations.</source>
        <translation>Rückgängig gemacht: %1 der Vorgänge dieses Durchlaufs.</translation>
    </message>
    <message>
        <source>

Not undone (%1):
%2</source>
        <translation>

Nicht rückgängig gemacht (%1):
%2</translation>
    </message>
    <message>
        <source>Run Partly Undone</source>
        <translation>Durchlauf teilweise rückgängig gemacht</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::LogsTab</name>
    <message>
        <source>📜 Detailed Activity Logs</source>
        <translation>📜 Ausführliches Aktivitätsprotokoll</translation>
    </message>
    <message>
        <source>&amp;Clear Logs</source>
        <translation>&amp;Protokoll leeren</translation>
    </message>
    <message>
        <source>💾 &amp;Export Logs</source>
        <translation>💾 Protokoll &amp;exportieren</translation>
    </message>
    <message>
        <source>… older lines are no longer shown here; the log file keeps the full record: %1</source>
        <translation>… ältere Zeilen werden hier nicht mehr angezeigt; die Protokolldatei enthält alles: %1</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::MainWindow</name>
    <message>
        <source>⚠️ Damaged database kept as %1; a fresh one was started</source>
        <translation>⚠️ Beschädigte Datenbank als %1 aufbewahrt; eine neue wurde angelegt</translation>
    </message>
    <message>
        <source>Database Damaged</source>
        <translation>Datenbank beschädigt</translation>
    </message>
    <message>
        <source>The history database was damaged (%1) and could not be used.

It has been kept, unchanged, as:
%2

A fresh, empty database was started at:
%3

Your files are not affected. The earlier history stays in the kept file.</source>
        <translation>Die Verlaufsdatenbank war beschädigt (%1) und konnte nicht verwendet werden.

Sie wurde unverändert aufbewahrt als:
%2

Eine neue, leere Datenbank wurde angelegt unter:
%3

Ihre Dateien sind nicht betroffen. Der bisherige Verlauf bleibt in der aufbewahrten Datei.</translation>
    </message>
    <message>
        <source>Intelligent automated file management system</source>
        <translation>Intelligente, automatische Dateiverwaltung</translation>
    </message>
    <message>
        <source>Files: 0 | Active: No</source>
        <translation>Dateien: 0 | Aktiv: Nein</translation>
    </message>
    <message>
        <source>Files: %1 | Active: %2 | Mode: %3</source>
        <translation>Dateien: %1 | Aktiv: %2 | Modus: %3</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>Dauerüberwachung</translation>
    </message>
    <message>
        <source>Batch</source>
        <translation>Stapel</translation>
    </message>
    <message>
        <source>Active: Yes | Mode: Continuous | Watching: %1</source>
        <translation>Aktiv: Ja | Modus: Dauerüberwachung | Überwacht: %1</translation>
    </message>
    <message>
        <source>Active: Yes | Mode: Batch | Processing: %1 files</source>
        <translation>Aktiv: Ja | Modus: Stapel | In Arbeit: %1 Dateien</translation>
    </message>
    <message>
        <source>Active: No | Last: Batch completed</source>
        <translation>Aktiv: Nein | Zuletzt: Stapel abgeschlossen</translation>
    </message>
    <message>
        <source>Active: No</source>
        <translation>Aktiv: Nein</translation>
    </message>
    <message>
        <source>⚡ Auto-organize on: new files are organized</source>
        <translation>⚡ Automatisches Ordnen an: neue Dateien werden einsortiert</translation>
    </message>
    <message>
        <source>📥 Auto-organize off: new files are reported and left in place</source>
        <translation>📥 Automatisches Ordnen aus: neue Dateien werden gemeldet und bleiben liegen</translation>
    </message>
    <message>
        <source>🏠 Dashboard</source>
        <translation>🏠 Übersicht</translation>
    </message>
    <message>
        <source>⚙️ Settings</source>
        <translation>⚙️ Einstellungen</translation>
    </message>
    <message>
        <source>📏 Rules</source>
        <translation>📏 Regeln</translation>
    </message>
    <message>
        <source>📜 Logs</source>
        <translation>📜 Protokolle</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Select Folder to Monitor</source>
        <translation>Zu überwachenden Ordner wählen</translation>
    </message>
    <message>
        <source>📁 Selected watch folder: %1</source>
        <translation>📁 Überwachungsordner gewählt: %1</translation>
    </message>
    <message>
        <source>Select Output Folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>📁 Selected output folder: %1</source>
        <translation>📁 Ausgabeordner gewählt: %1</translation>
    </message>
    <message>
        <source>Select Backup Folder</source>
        <translation>Sicherungsordner wählen</translation>
    </message>
    <message>
        <source>📁 Selected backup folder: %1</source>
        <translation>📁 Sicherungsordner gewählt: %1</translation>
    </message>
    <message>
        <source>Database Not Available</source>
        <translation>Datenbank nicht verfügbar</translation>
    </message>
    <message>
        <source>Database not initialized. Please start monitoring first.</source>
        <translation>Die Datenbank ist nicht bereit. Bitte zuerst die Überwachung starten.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Failed to open history:
%1</source>
        <translation>Der Verlauf konnte nicht geöffnet werden:
%1</translation>
    </message>
    <message>
        <source>↩️ Restored: %1 - %2</source>
        <translation>↩️ Wiederhergestellt: %1 - %2</translation>
    </message>
    <message>
        <source>Failed to open rules manager:
%1</source>
        <translation>Die Regelverwaltung konnte nicht geöffnet werden:
%1</translation>
    </message>
    <message>
        <source>Select File to Test Rules</source>
        <translation>Datei zum Testen der Regeln wählen</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Rule Match Found</source>
        <translation>Passende Regel gefunden</translation>
    </message>
    <message>
        <source>File: %1

Would be organized to:
%2

Rule: %3</source>
        <translation>Datei: %1

Würde einsortiert nach:
%2

Regel: %3</translation>
    </message>
    <message>
        <source>No Match</source>
        <translation>Keine passende Regel</translation>
    </message>
    <message>
        <source>File: %1

No matching rule found.
%2

Would be organized to:
%3 (%4)</source>
        <translation>Datei: %1

Keine passende Regel gefunden.
%2

Würde einsortiert nach:
%3 (%4)</translation>
    </message>
    <message>
        <source>Would use the content analysis.</source>
        <translation>Die Inhaltsanalyse würde verwendet.</translation>
    </message>
    <message>
        <source>Would use standard classification.</source>
        <translation>Die Standardklassifizierung würde verwendet.</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplikat</translation>
    </message>
    <message>
        <source>File: %1

Same content as an earlier file:
%2

Would go to:
%3</source>
        <translation>Datei: %1

Gleicher Inhalt wie eine frühere Datei:
%2

Käme nach:
%3</translation>
    </message>
    <message>
        <source>Not Organized</source>
        <translation>Nicht einsortiert</translation>
    </message>
    <message>
        <source>File: %1

Would stay where it is:
%2</source>
        <translation>Datei: %1

Würde bleiben, wo sie ist:
%2</translation>
    </message>
    <message>
        <source>still downloading</source>
        <translation>noch im Download</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>changed just now</source>
        <translation>gerade geändert</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>versteckt</translation>
    </message>
    <message>
        <source>symbolic link</source>
        <translation>symbolische Verknüpfung</translation>
    </message>
    <message>
        <source>name not valid UTF-8</source>
        <translation>Name kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>🟠 Status: Stopping…</source>
        <translation>🟠 Status: Wird angehalten…</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Wird angehalten…</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Please select a folder to monitor first!</source>
        <translation>Bitte zuerst einen zu überwachenden Ordner wählen!</translation>
    </message>
    <message>
        <source>Failed to start:
%1</source>
        <translation>Start fehlgeschlagen:
%1</translation>
    </message>
    <message>
        <source>🟢 Status: Monitoring (Continuous)</source>
        <translation>🟢 Status: Überwachung (dauerhaft)</translation>
    </message>
    <message>
        <source>Watching for new files...</source>
        <translation>Wartet auf neue Dateien...</translation>
    </message>
    <message>
        <source>✅ Continuous monitoring started</source>
        <translation>✅ Dauerüberwachung gestartet</translation>
    </message>
    <message>
        <source>Monitoring Started</source>
        <translation>Überwachung gestartet</translation>
    </message>
    <message>
        <source>Watching: %1</source>
        <translation>Überwacht: %1</translation>
    </message>
    <message>
        <source>No Files Found</source>
        <translation>Keine Dateien gefunden</translation>
    </message>
    <message>
        <source>No files found to organize in the selected folder.</source>
        <translation>Im gewählten Ordner wurden keine Dateien zum Ordnen gefunden.</translation>
    </message>
    <message>
        <source>Found %1 files to organize.

The system will:
• Organize all files once
• Show progress in real-time
• Notify you when complete
• Stop automatically

Continue?</source>
        <translation>%1 Dateien zum Ordnen gefunden.

Das Programm wird:
• alle Dateien einmal ordnen
• den Fortschritt in Echtzeit zeigen
• Sie nach dem Abschluss benachrichtigen
• automatisch anhalten

Fortfahren?</translation>
    </message>
    <message>
        <source>Confirm Batch Organization</source>
        <translation>Stapelsortierung bestätigen</translation>
    </message>
    <message>
        <source>🟡 Status: Processing Batch...</source>
        <translation>🟡 Status: Stapel wird verarbeitet...</translation>
    </message>
    <message>
        <source>Organizing %1 files...</source>
        <translation>%1 Dateien werden geordnet...</translation>
    </message>
    <message>
        <source>📦 Batch organization started (%1 files)</source>
        <translation>📦 Stapelsortierung gestartet (%1 Dateien)</translation>
    </message>
    <message>
        <source>Batch Started</source>
        <translation>Stapel gestartet</translation>
    </message>
    <message>
        <source>Processing %1 files...</source>
        <translation>%1 Dateien werden verarbeitet...</translation>
    </message>
    <message>
        <source>Processing: %1/%2 files (%3%)...</source>
        <translation>Verarbeitung: %1/%2 Dateien (%3 %)...</translation>
    </message>
    <message>
        <source>Status: Batch Complete!</source>
        <translation>Status: Stapel abgeschlossen!</translation>
    </message>
    <message>
        <source>Batch organization completed! Total: %1 | Success: %2 | Failed: %3</source>
        <translation>Stapelsortierung abgeschlossen! Gesamt: %1 | Erfolgreich: %2 | Fehlgeschlagen: %3</translation>
    </message>
    <message>
        <source>⏭️ Left in place: %1</source>
        <translation>⏭️ Liegen gelassen: %1</translation>
    </message>
    <message>
        <source>Open Output Folder</source>
        <translation>Ausgabeordner öffnen</translation>
    </message>
    <message>
        <source>All files have been organized and the operation has stopped automatically.</source>
        <translation>Alle Dateien wurden geordnet und der Vorgang wurde automatisch beendet.</translation>
    </message>
    <message>
        <source>1 file could not be organized: the activity feed says why, and a search in History &amp; Undo lists it.</source>
        <translation>1 Datei konnte nicht einsortiert werden: Die Aktivitätsliste nennt den Grund, eine Suche unter Verlauf &amp; Rückgängig führt sie auf.</translation>
    </message>
    <message numerus="yes">
        <source>%n files could not be organized: the activity feed says why, and a search in History &amp; Undo lists them.</source>
        <translation>
            <numerusform>%n Datei konnte nicht einsortiert werden: Die Aktivitätsliste nennt den Grund, eine Suche unter Verlauf &amp; Rückgängig führt sie auf.</numerusform>
            <numerusform>%n Dateien konnten nicht einsortiert werden: Die Aktivitätsliste nennt den Grund, eine Suche unter Verlauf &amp; Rückgängig führt sie auf.</numerusform>
        </translation>
    </message>
    <message>
        <source>

The operation has stopped automatically.</source>
        <translation>

Der Vorgang wurde automatisch beendet.</translation>
    </message>
    <message>
        <source>Batch Complete</source>
        <translation>Stapel abgeschlossen</translation>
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
        <translation>Stapelsortierung abgeschlossen!

Zusammenfassung:
  Dateien gesamt: %1
  Erfolgreich einsortiert: %2
  Fehlgeschlagen: %3
  Erfolgsquote: %4 %
%5
</translation>
    </message>
    <message>
        <source>  Left in place: %1
</source>
        <translation>  Liegen gelassen: %1
</translation>
    </message>
    <message>
        <source>⏭️ %1 → Left in place: %2</source>
        <translation>⏭️ %1 → Liegen gelassen: %2</translation>
    </message>
    <message>
        <source>📥 %1 → would go to %2 (%3)</source>
        <translation>📥 %1 → käme nach %2 (%3)</translation>
    </message>
    <message>
        <source>📥 %1 → would stay where it is (%2)</source>
        <translation>📥 %1 → bliebe, wo sie ist (%2)</translation>
    </message>
    <message>
        <source>⚠️ Watch folder unavailable: %1 (%2). Monitoring stopped; press Start when it is back.</source>
        <translation>⚠️ Überwachungsordner nicht erreichbar: %1 (%2). Überwachung angehalten; drücken Sie Starten, sobald er wieder da ist.</translation>
    </message>
    <message>
        <source>Watch Folder Unavailable</source>
        <translation>Überwachungsordner nicht erreichbar</translation>
    </message>
    <message>
        <source>%1: %2. Monitoring stopped.</source>
        <translation>%1: %2. Überwachung angehalten.</translation>
    </message>
    <message>
        <source>🔴 Status: Stopped</source>
        <translation>🔴 Status: Angehalten</translation>
    </message>
    <message>
        <source>⏸️ Monitoring stopped</source>
        <translation>⏸️ Überwachung angehalten</translation>
    </message>
    <message>
        <source>Monitoring Stopped</source>
        <translation>Überwachung angehalten</translation>
    </message>
    <message>
        <source>File organizer is now idle</source>
        <translation>Die Dateisortierung ruht jetzt</translation>
    </message>
    <message>
        <source>Minimize to Tray</source>
        <translation>In den Infobereich minimieren</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Close Ordivane</source>
        <translation>Ordivane schließen</translation>
    </message>
    <message>
        <source>Ordivane is still organizing files.

Minimize it to the tray to keep going, or exit and stop?</source>
        <translation>Ordivane ordnet noch Dateien.

In den Infobereich minimieren und weitermachen, oder beenden und anhalten?</translation>
    </message>
    <message>
        <source>Minimize Ordivane to the tray, or exit?</source>
        <translation>Ordivane in den Infobereich minimieren oder beenden?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Nicht mehr fragen</translation>
    </message>
    <message>
        <source>Running in Background</source>
        <translation>Läuft im Hintergrund</translation>
    </message>
    <message>
        <source>Minimized to Tray</source>
        <translation>In den Infobereich minimiert</translation>
    </message>
    <message>
        <source>Ordivane is still monitoring files</source>
        <translation>Ordivane überwacht weiterhin Dateien</translation>
    </message>
    <message>
        <source>Click tray icon to restore window</source>
        <translation>Klicken Sie auf das Symbol im Infobereich, um das Fenster wiederherzustellen</translation>
    </message>
    <message>
        <source>Monitoring Active</source>
        <translation>Überwachung aktiv</translation>
    </message>
    <message>
        <source>Stop monitoring and exit?</source>
        <translation>Überwachung anhalten und beenden?</translation>
    </message>
    <message>
        <source>Failed to save configuration:
%1</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden:
%1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Configuration saved successfully!</source>
        <translation>Einstellungen erfolgreich gespeichert!</translation>
    </message>
    <message>
        <source>💾 Configuration saved</source>
        <translation>💾 Einstellungen gespeichert</translation>
    </message>
    <message>
        <source>No Saved Configuration</source>
        <translation>Keine gespeicherten Einstellungen</translation>
    </message>
    <message>
        <source>There is no saved configuration to load:
%1</source>
        <translation>Es gibt keine gespeicherten Einstellungen zum Laden:
%1</translation>
    </message>
    <message>
        <source>📂 Configuration loaded</source>
        <translation>📂 Einstellungen geladen</translation>
    </message>
    <message>
        <source>Confirm Reset</source>
        <translation>Zurücksetzen bestätigen</translation>
    </message>
    <message>
        <source>Reset all settings to default values?</source>
        <translation>Alle Einstellungen auf die Standardwerte zurücksetzen?</translation>
    </message>
    <message>
        <source>🔄 Settings reset to defaults</source>
        <translation>🔄 Einstellungen auf Standardwerte zurückgesetzt</translation>
    </message>
    <message>
        <source>Export Logs</source>
        <translation>Protokoll exportieren</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>Failed to export logs:
%1</source>
        <translation>Das Protokoll konnte nicht exportiert werden:
%1</translation>
    </message>
    <message>
        <source>Logs exported successfully!</source>
        <translation>Protokoll erfolgreich exportiert!</translation>
    </message>
    <message>
        <source>📤 Logs exported successfully</source>
        <translation>📤 Protokoll erfolgreich exportiert</translation>
    </message>
    <message>
        <source>Optimize Database</source>
        <translation>Datenbank optimieren</translation>
    </message>
    <message>
        <source>This will compact the database and free up space.

This may take a few seconds. Continue?</source>
        <translation>Die Datenbank wird verdichtet und Speicherplatz freigegeben.

Das kann einige Sekunden dauern. Fortfahren?</translation>
    </message>
    <message>
        <source>Failed to optimize database:
%1</source>
        <translation>Die Datenbank konnte nicht optimiert werden:
%1</translation>
    </message>
    <message>
        <source>Database optimized successfully!

Current size: %1</source>
        <translation>Datenbank erfolgreich optimiert!

Aktuelle Größe: %1</translation>
    </message>
    <message>
        <source>💾 Database optimized</source>
        <translation>💾 Datenbank optimiert</translation>
    </message>
    <message>
        <source>Clear Old Data</source>
        <translation>Alte Daten löschen</translation>
    </message>
    <message>
        <source>Delete data older than how many days?</source>
        <translation>Daten löschen, die älter sind als wie viele Tage?</translation>
    </message>
    <message>
        <source>Confirm Deletion</source>
        <translation>Löschen bestätigen</translation>
    </message>
    <message>
        <source>This will permanently delete all data older than %1 days.

This action cannot be undone. Continue?</source>
        <translation>Alle Daten, die älter als %1 Tage sind, werden endgültig gelöscht.

Das kann nicht rückgängig gemacht werden. Fortfahren?</translation>
    </message>
    <message>
        <source>Failed to clear old data:
%1</source>
        <translation>Alte Daten konnten nicht gelöscht werden:
%1</translation>
    </message>
    <message>
        <source>Old data cleared successfully!</source>
        <translation>Alte Daten erfolgreich gelöscht!</translation>
    </message>
    <message>
        <source>🗑️ Cleared data older than %1 days</source>
        <translation>🗑️ Daten älter als %1 Tage gelöscht</translation>
    </message>
    <message>
        <source>No Folder Selected</source>
        <translation>Kein Ordner gewählt</translation>
    </message>
    <message>
        <source>Please select a watch folder first.</source>
        <translation>Bitte zuerst einen Überwachungsordner wählen.</translation>
    </message>
    <message>
        <source>No Output Folder</source>
        <translation>Kein Ausgabeordner</translation>
    </message>
    <message>
        <source>No output folder has been configured yet.</source>
        <translation>Es wurde noch kein Ausgabeordner eingestellt.</translation>
    </message>
    <message>
        <source>Login Start</source>
        <translation>Start bei der Anmeldung</translation>
    </message>
    <message>
        <source>Ordivane could not be set to start when you log in.</source>
        <translation>Ordivane konnte nicht für den Start bei der Anmeldung eingerichtet werden.</translation>
    </message>
    <message>
        <source>Ordivane could not be kept from starting when you log in.</source>
        <translation>Der Start von Ordivane bei der Anmeldung konnte nicht abgeschaltet werden.</translation>
    </message>
    <message>
        <source>

The entry is kept at:
%1

The log file says why.</source>
        <translation>

Der Eintrag liegt unter:
%1

Die Protokolldatei nennt den Grund.</translation>
    </message>
    <message>
        <source>🚀 Ordivane will start when you log in</source>
        <translation>🚀 Ordivane startet bei der Anmeldung</translation>
    </message>
    <message>
        <source>🚀 Ordivane will no longer start when you log in</source>
        <translation>🚀 Ordivane startet nicht mehr bei der Anmeldung</translation>
    </message>
    <message>
        <source>Current database size: %1</source>
        <translation>Aktuelle Datenbankgröße: %1</translation>
    </message>
    <message>
        <source>Database size: Unknown</source>
        <translation>Datenbankgröße: unbekannt</translation>
    </message>
    <message>
        <source>📋 Tables</source>
        <translation>📋 Tabellen</translation>
    </message>
    <message>
        <source>📊 Analytics</source>
        <translation>📊 Analysen</translation>
    </message>
    <message>
        <source>📊 Visual Charts</source>
        <translation>📊 Diagramme</translation>
    </message>
    <message>
        <source>Start Batch Organization</source>
        <translation>Stapelsortierung starten</translation>
    </message>
    <message>
        <source>Start Monitoring</source>
        <translation>Überwachung starten</translation>
    </message>
    <message>
        <source>Ordivane Started</source>
        <translation>Ordivane gestartet</translation>
    </message>
    <message>
        <source>Application is ready. Click tray icon to access controls.</source>
        <translation>Das Programm ist bereit. Klicken Sie auf das Symbol im Infobereich, um es zu bedienen.</translation>
    </message>
    <message>
        <source>📦 Hide to Tray</source>
        <translation>📦 In den Infobereich</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Update check already in progress...</source>
        <translation>Die Suche nach Updates läuft bereits...</translation>
    </message>
    <message>
        <source>Checking for Updates</source>
        <translation>Suche nach Updates</translation>
    </message>
    <message>
        <source>Checking for updates...

Please wait.</source>
        <translation>Es wird nach Updates gesucht...

Bitte warten.</translation>
    </message>
    <message>
        <source>Update Check Failed</source>
        <translation>Suche nach Updates fehlgeschlagen</translation>
    </message>
    <message>
        <source>Could not check for updates:

%1</source>
        <translation>Es konnte nicht nach Updates gesucht werden:

%1</translation>
    </message>
    <message>
        <source>Failed to check for updates:

%1</source>
        <translation>Die Suche nach Updates ist fehlgeschlagen:

%1</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>&lt;h3&gt;A new version is available!&lt;/h3&gt;&lt;table&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Current Version:&lt;/b&gt;&lt;/td&gt;&lt;td&gt;%1&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Latest Version:&lt;/b&gt;&lt;/td&gt;&lt;td&gt;%2&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;h4&gt;What&apos;s New:&lt;/h4&gt;%3&lt;p&gt;Would you like to download the update?&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Eine neue Version ist verfügbar!&lt;/h3&gt;&lt;table&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Installierte Version:&lt;/b&gt;&lt;/td&gt;&lt;td&gt;%1&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Neueste Version:&lt;/b&gt;&lt;/td&gt;&lt;td&gt;%2&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;h4&gt;Neuerungen:&lt;/h4&gt;%3&lt;p&gt;Möchten Sie das Update herunterladen?&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Download Update</source>
        <translation>Update herunterladen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Download Not Opened</source>
        <translation>Download nicht geöffnet</translation>
    </message>
    <message>
        <source>The release names a download address that is not a web address, so it was not opened:
%1</source>
        <translation>Die Version nennt eine Download-Adresse, die keine Webadresse ist; sie wurde daher nicht geöffnet:
%1</translation>
    </message>
    <message>
        <source>The web browser could not be started to open the download:
%1

Open this address in a browser yourself.</source>
        <translation>Der Webbrowser konnte nicht gestartet werden, um den Download zu öffnen:
%1

Öffnen Sie diese Adresse bitte selbst in einem Browser.</translation>
    </message>
    <message>
        <source>Download Started</source>
        <translation>Download gestartet</translation>
    </message>
    <message>
        <source>The download page has been opened in your browser.

After downloading:
1. Close this application
2. Run the installer
3. Your settings will be preserved</source>
        <translation>Die Download-Seite wurde in Ihrem Browser geöffnet.

Nach dem Herunterladen:
1. Schließen Sie dieses Programm
2. Starten Sie das Installationsprogramm
3. Ihre Einstellungen bleiben erhalten</translation>
    </message>
    <message>
        <source>No Updates Available</source>
        <translation>Keine Updates verfügbar</translation>
    </message>
    <message>
        <source>You are running the latest version!

Current Version: %1</source>
        <translation>Sie verwenden die neueste Version!

Installierte Version: %1</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Automatic file organization</source>
        <translation>Automatisches Ordnen von Dateien</translation>
    </message>
    <message>
        <source>Visual analytics dashboard</source>
        <translation>Übersicht mit Diagrammen</translation>
    </message>
    <message>
        <source>Batch and continuous monitoring</source>
        <translation>Stapelbetrieb und Dauerüberwachung</translation>
    </message>
    <message>
        <source>History with undo capability</source>
        <translation>Verlauf mit Rückgängig-Funktion</translation>
    </message>
    <message>
        <source>Custom organization rules</source>
        <translation>Eigene Sortierregeln</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Desktop-Benachrichtigungen</translation>
    </message>
    <message>
        <source>System tray integration</source>
        <translation>Einbindung in den Infobereich</translation>
    </message>
    <message>
        <source>&lt;h2&gt;%1&lt;/h2&gt;&lt;p&gt;&lt;b&gt;Version:&lt;/b&gt; %2&lt;/p&gt;&lt;p&gt;&lt;b&gt;Author:&lt;/b&gt; %3&lt;/p&gt;&lt;p&gt;%4&lt;/p&gt;&lt;h3&gt;Features:&lt;/h3&gt;&lt;ul&gt;%5&lt;/ul&gt;&lt;p&gt;&lt;small&gt;Built with Qt %6&lt;/small&gt;&lt;/p&gt;</source>
        <translation>&lt;h2&gt;%1&lt;/h2&gt;&lt;p&gt;&lt;b&gt;Version:&lt;/b&gt; %2&lt;/p&gt;&lt;p&gt;&lt;b&gt;Autor:&lt;/b&gt; %3&lt;/p&gt;&lt;p&gt;%4&lt;/p&gt;&lt;h3&gt;Funktionen:&lt;/h3&gt;&lt;ul&gt;%5&lt;/ul&gt;&lt;p&gt;&lt;small&gt;Erstellt mit Qt %6&lt;/small&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>filtered out by the file types</source>
        <translation>durch die Dateitypen ausgefiltert</translation>
    </message>
    <message>
        <source>left by a rule</source>
        <translation>durch eine Regel liegen gelassen</translation>
    </message>
    <message>
        <source>taken by another run</source>
        <translation>von einem anderen Durchlauf übernommen</translation>
    </message>
    <message>
        <source>left alone</source>
        <translation>unberührt gelassen</translation>
    </message>
    <message>
        <source>Not a Folder</source>
        <translation>Kein Ordner</translation>
    </message>
    <message>
        <source>The watch folder is a file, not a folder:
%1

Choose a folder to watch.</source>
        <translation>Der Überwachungsordner ist eine Datei, kein Ordner:
%1

Wählen Sie einen Ordner zum Überwachen.</translation>
    </message>
    <message>
        <source>The watch folder cannot be created, because %1 is a file, not a folder:
%2

Choose a folder to watch.</source>
        <translation>Der Überwachungsordner kann nicht angelegt werden, weil %1 eine Datei ist, kein Ordner:
%2

Wählen Sie einen Ordner zum Überwachen.</translation>
    </message>
    <message>
        <source>%1 is your home folder.</source>
        <translation>%1 ist Ihr persönlicher Ordner.</translation>
    </message>
    <message>
        <source>%1 is the root folder of the system.</source>
        <translation>%1 ist das Wurzelverzeichnis des Systems.</translation>
    </message>
    <message>
        <source>%1 is a system folder.</source>
        <translation>%1 ist ein Systemordner.</translation>
    </message>
    <message>
        <source>Organizing it moves the files in it into category folders, and programs may stop finding them.

Watch this folder anyway?</source>
        <translation>Beim Ordnen werden die Dateien darin in Kategorieordner verschoben, und Programme finden sie dann womöglich nicht mehr.

Diesen Ordner trotzdem überwachen?</translation>
    </message>
    <message>
        <source>Watch %1?</source>
        <translation>%1 überwachen?</translation>
    </message>
    <message>
        <source>Create Watch Folder?</source>
        <translation>Überwachungsordner anlegen?</translation>
    </message>
    <message>
        <source>The watch folder does not exist:
%1

Create it and start?</source>
        <translation>Der Überwachungsordner existiert nicht:
%1

Anlegen und starten?</translation>
    </message>
    <message>
        <source>Failed to start:
The watch folder could not be created: %1</source>
        <translation>Start fehlgeschlagen:
Der Überwachungsordner konnte nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>The file types filter leaves every file in it where it is.</source>
        <translation>Der Dateitypfilter lässt jede Datei darin liegen.</translation>
    </message>
    <message>
        <source>1 more is larger than the size limit and will not be moved.</source>
        <translation>1 weitere ist größer als die Größengrenze und wird nicht verschoben.</translation>
    </message>
    <message>
        <source>%1 more are larger than the size limit and will not be moved.</source>
        <translation>%1 weitere sind größer als die Größengrenze und werden nicht verschoben.</translation>
    </message>
    <message>
        <source>1 more stays where it is: the file types filter leaves it.</source>
        <translation>1 weitere bleibt liegen: Der Dateitypfilter lässt sie aus.</translation>
    </message>
    <message>
        <source>%1 more stay where they are: the file types filter leaves them.</source>
        <translation>%1 weitere bleiben liegen: Der Dateitypfilter lässt sie aus.</translation>
    </message>
    <message>
        <source>⚠️ Watch folder unavailable: %1 (%2). Its watch ended; the other folders are still watched.</source>
        <translation>⚠️ Überwachungsordner nicht erreichbar: %1 (%2). Seine Überwachung ist beendet; die anderen Ordner werden weiter überwacht.</translation>
    </message>
    <message>
        <source>%1: %2. The other folders are still watched.</source>
        <translation>%1: %2. Die anderen Ordner werden weiter überwacht.</translation>
    </message>
    <message>
        <source>📁 Added watch folder: %1</source>
        <translation>📁 Überwachungsordner hinzugefügt: %1</translation>
    </message>
    <message>
        <source>📁 The watch folders changed: the change takes effect at the next Start</source>
        <translation>📁 Die Überwachungsordner wurden geändert: Die Änderung gilt ab dem nächsten Start</translation>
    </message>
    <message>
        <source>📡 %1: polling every %2 s (%3 file system)</source>
        <translation>📡 %1: Abfrage alle %2 s (Dateisystem %3)</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 und %n weiterer</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>🟡 Status: Preparing Batch...</source>
        <translation>🟡 Status: Stapel wird vorbereitet...</translation>
    </message>
    <message>
        <source>Listing the files to organize...</source>
        <translation>Die zu ordnenden Dateien werden aufgelistet...</translation>
    </message>
    <message>
        <source>Every watch folder is switched off: switch one on first.</source>
        <translation>Alle Überwachungsordner sind ausgeschaltet: Schalten Sie zuerst einen ein.</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::PlanTableModel</name>
    <message>
        <source>stays in place</source>
        <translation>bleibt, wo sie ist</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::RuleEditor</name>
    <message>
        <source>%1 at position %2</source>
        <translation>%1 an Position %2</translation>
    </message>
    <message>
        <source>Use * for wildcards or regex patterns</source>
        <translation>* als Platzhalter oder reguläre Ausdrücke verwenden</translation>
    </message>
    <message>
        <source>Read as a wildcard: * stands for any text, ? for one character</source>
        <translation>Als Platzhaltermuster gelesen: * steht für beliebigen Text, ? für ein Zeichen</translation>
    </message>
    <message>
        <source>Invalid regular expression: %1</source>
        <translation>Ungültiger regulärer Ausdruck: %1</translation>
    </message>
    <message>
        <source>Read as a regular expression. Warning: it matches every file name</source>
        <translation>Als regulärer Ausdruck gelesen. Achtung: Er passt auf jeden Dateinamen</translation>
    </message>
    <message>
        <source>Read as a regular expression (matched from the name&apos;s start)</source>
        <translation>Als regulärer Ausdruck gelesen (ab dem Anfang des Namens verglichen)</translation>
    </message>
    <message>
        <source>The target folder must be a folder inside the output folder, not an absolute path:
%1</source>
        <translation>Der Zielordner muss ein Ordner innerhalb des Ausgabeordners sein, kein absoluter Pfad:
%1</translation>
    </message>
    <message>
        <source>The target folder must stay inside the output folder; &quot;..&quot; leads out of it:
%1</source>
        <translation>Der Zielordner muss innerhalb des Ausgabeordners bleiben; „..“ führt aus ihm heraus:
%1</translation>
    </message>
    <message>
        <source>Copy to the target folder</source>
        <translation>In den Zielordner kopieren</translation>
    </message>
    <message>
        <source>Rename in place</source>
        <translation>An Ort und Stelle umbenennen</translation>
    </message>
    <message>
        <source>Move to the trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Leave it where it is</source>
        <translation>Liegen lassen</translation>
    </message>
    <message>
        <source>Move to the target folder</source>
        <translation>In den Zielordner verschieben</translation>
    </message>
    <message>
        <source>skip the file</source>
        <translation>Datei überspringen</translation>
    </message>
    <message>
        <source>same content: to Duplicates, else add a number</source>
        <translation>gleicher Inhalt: zu den Duplikaten, sonst Nummer anhängen</translation>
    </message>
    <message>
        <source>trash the file already there</source>
        <translation>vorhandene Datei in den Papierkorb</translation>
    </message>
    <message>
        <source>add a number (_1, _2)</source>
        <translation>Nummer anhängen (_1, _2)</translation>
    </message>
    <message>
        <source>⚠️ Content Analysis is off (Settings tab): &quot;Contains Text&quot; and GPS conditions do not match any file</source>
        <translation>⚠️ Die Inhaltsanalyse ist aus (Reiter Einstellungen): Bedingungen zu „Enthält Text“ und GPS treffen auf keine Datei zu</translation>
    </message>
    <message>
        <source>Edit Rule</source>
        <translation>Regel bearbeiten</translation>
    </message>
    <message>
        <source>New Rule</source>
        <translation>Neue Regel</translation>
    </message>
    <message>
        <source>e.g., Screenshots</source>
        <translation>z. B. Bildschirmfotos</translation>
    </message>
    <message>
        <source>Rule &amp;Name:</source>
        <translation>Regel&amp;name:</translation>
    </message>
    <message>
        <source>e.g., *screenshot*.png or invoice_.*\.pdf</source>
        <translation>z. B. *screenshot*.png oder invoice_.*\.pdf</translation>
    </message>
    <message>
        <source>File &amp;Pattern:</source>
        <translation>Datei&amp;muster:</translation>
    </message>
    <message>
        <source>e.g., Screenshots or Finance/Invoices</source>
        <translation>z. B. Bildschirmfotos oder Finanzen/Rechnungen</translation>
    </message>
    <message>
        <source>&amp;Target Folder:</source>
        <translation>&amp;Zielordner:</translation>
    </message>
    <message>
        <source>P&amp;riority:</source>
        <translation>P&amp;riorität:</translation>
    </message>
    <message>
        <source>&amp;Enabled</source>
        <translation>&amp;Aktiv</translation>
    </message>
    <message>
        <source>Additional Conditions (Optional)</source>
        <translation>Weitere Bedingungen (optional)</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Keine Grenze</translation>
    </message>
    <message>
        <source>File Size:</source>
        <translation>Dateigröße:</translation>
    </message>
    <message>
        <source>Min (MB):</source>
        <translation>Min. (MB):</translation>
    </message>
    <message>
        <source>Max (MB):</source>
        <translation>Max. (MB):</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>Beliebig</translation>
    </message>
    <message>
        <source>File Age:</source>
        <translation>Dateialter:</translation>
    </message>
    <message>
        <source>Older than (days):</source>
        <translation>Älter als (Tage):</translation>
    </message>
    <message>
        <source>Newer than (days):</source>
        <translation>Neuer als (Tage):</translation>
    </message>
    <message>
        <source>Text to search in file content</source>
        <translation>Im Dateiinhalt zu suchender Text</translation>
    </message>
    <message>
        <source>Contains Text:</source>
        <translation>Enthält Text:</translation>
    </message>
    <message>
        <source>💾 Save Rule</source>
        <translation>💾 Regel speichern</translation>
    </message>
    <message>
        <source>Save Rule</source>
        <translation>Regel speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Files It Would Take</source>
        <translation>Dateien, die sie erfassen würde</translation>
    </message>
    <message>
        <source>What To Do</source>
        <translation>Was geschehen soll</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>Aktion:</translation>
    </message>
    <message>
        <source>e.g., {date:yyyy-MM} {name}{ext} (empty: keep the name)</source>
        <translation>z. B. {date:yyyy-MM} {name}{ext} (leer: Name bleibt)</translation>
    </message>
    <message>
        <source>{name} {ext} {category} {rule} {date:FORMAT} {today:FORMAT} {counter}</source>
        <translation>{name} {ext} {category} {rule} {date:FORMAT} {today:FORMAT} {counter}</translation>
    </message>
    <message>
        <source>New Name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>If the name is taken:</source>
        <translation>Wenn der Name vergeben ist:</translation>
    </message>
    <message>
        <source>All conditions must hold</source>
        <translation>Alle Bedingungen müssen zutreffen</translation>
    </message>
    <message>
        <source>Any condition is enough</source>
        <translation>Eine Bedingung genügt</translation>
    </message>
    <message>
        <source>Conditions:</source>
        <translation>Bedingungen:</translation>
    </message>
    <message>
        <source>⚠️ A rename needs a new name</source>
        <translation>⚠️ Zum Umbenennen fehlt ein neuer Name</translation>
    </message>
    <message>
        <source>The name stays</source>
        <translation>Der Name bleibt</translation>
    </message>
    <message>
        <source>example.txt becomes </source>
        <translation>Aus example.txt wird </translation>
    </message>
    <message>
        <source>The rules file holds %1 here; it is kept unless you change this value.</source>
        <translation>Die Regeldatei enthält hier %1; der Wert bleibt erhalten, solange Sie ihn nicht ändern.</translation>
    </message>
    <message>
        <source>Validation</source>
        <translation>Prüfung</translation>
    </message>
    <message>
        <source>Please enter a rule name</source>
        <translation>Bitte einen Regelnamen eingeben</translation>
    </message>
    <message>
        <source>Please enter a file pattern</source>
        <translation>Bitte ein Dateimuster eingeben</translation>
    </message>
    <message>
        <source>Please enter a target folder</source>
        <translation>Bitte einen Zielordner eingeben</translation>
    </message>
    <message>
        <source>The file pattern is not a valid regular expression:
%1</source>
        <translation>Das Dateimuster ist kein gültiger regulärer Ausdruck:
%1</translation>
    </message>
    <message>
        <source>Pattern Matches Every File</source>
        <translation>Muster passt auf jede Datei</translation>
    </message>
    <message>
        <source>The regular expression %1 matches every file name, so this rule would take every file.

Save it anyway?</source>
        <translation>Der reguläre Ausdruck %1 passt auf jeden Dateinamen; diese Regel würde also jede Datei erfassen.

Trotzdem speichern?</translation>
    </message>
    <message>
        <source>Please enter the new name for the rename</source>
        <translation>Bitte den neuen Namen für das Umbenennen eingeben</translation>
    </message>
    <message>
        <source>Invalid new name: %1</source>
        <translation>Ungültiger neuer Name: %1</translation>
    </message>
    <message>
        <source>Watch Folders</source>
        <translation>Überwachungsordner</translation>
    </message>
    <message>
        <source>%1 (not a watch folder now)</source>
        <translation>%1 (derzeit kein Überwachungsordner)</translation>
    </message>
    <message>
        <source>Apply the rule to %1</source>
        <translation>Die Regel auf %1 anwenden</translation>
    </message>
    <message>
        <source>The rule takes only files in the ticked folders</source>
        <translation>Die Regel nimmt nur Dateien in den angekreuzten Ordnern</translation>
    </message>
    <message>
        <source>No folder ticked: the rule applies to all folders</source>
        <translation>Kein Ordner angekreuzt: Die Regel gilt für alle Ordner</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::RulePreview</name>
    <message>
        <source>stays: </source>
        <translation>bleibt: </translation>
    </message>
    <message>
        <source>Type a pattern to see the files it takes</source>
        <translation>Geben Sie ein Muster ein, um die erfassten Dateien zu sehen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Would</source>
        <translation>Würde</translation>
    </message>
    <message>
        <source>Looking at the watch folder…</source>
        <translation>Überwachungsordner wird durchgesehen…</translation>
    </message>
    <message>
        <source>The first %1 files this rule takes</source>
        <translation>Die ersten %1 Dateien, die diese Regel erfasst</translation>
    </message>
    <message>
        <source>No file in the watch folder fits this rule</source>
        <translation>Keine Datei im Überwachungsordner passt zu dieser Regel</translation>
    </message>
    <message>
        <source>The files that fit are not taken by a run</source>
        <translation>Die passenden Dateien werden bei einem Durchlauf nicht erfasst</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) this rule takes</source>
        <translation>
            <numerusform>%n Datei, die diese Regel erfasst</numerusform>
            <numerusform>%n Dateien, die diese Regel erfasst</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ordivane::ui::RulesManager</name>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papierkorb</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Liegen lassen</translation>
    </message>
    <message>
        <source> to </source>
        <translation> in </translation>
    </message>
    <message>
        <source> as </source>
        <translation> als </translation>
    </message>
    <message>
        <source> (⚠️ bad new name)</source>
        <translation> (⚠️ ungültiger neuer Name)</translation>
    </message>
    <message>
        <source>; if taken: </source>
        <translation>; wenn vergeben: </translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Smart Rules Manager</source>
        <translation>Regelverwaltung</translation>
    </message>
    <message>
        <source>📏 Smart Organization Rules</source>
        <translation>📏 Intelligente Sortierregeln</translation>
    </message>
    <message>
        <source>Create custom rules to automatically organize files based on patterns and conditions.
Rules are checked in priority order (highest first).</source>
        <translation>Legen Sie eigene Regeln an, um Dateien nach Mustern und Bedingungen automatisch zu ordnen.
Regeln werden nach Priorität geprüft (höchste zuerst).</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Target Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Conditions</source>
        <translation>Bedingungen</translation>
    </message>
    <message>
        <source>Does</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>➕ Add Rule</source>
        <translation>➕ Regel hinzufügen</translation>
    </message>
    <message>
        <source>Add Rule</source>
        <translation>Regel hinzufügen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Edit rule %1</source>
        <translation>Regel %1 bearbeiten</translation>
    </message>
    <message>
        <source>Disable rule %1</source>
        <translation>Regel %1 deaktivieren</translation>
    </message>
    <message>
        <source>Enable rule %1</source>
        <translation>Regel %1 aktivieren</translation>
    </message>
    <message>
        <source>Delete rule %1</source>
        <translation>Regel %1 löschen</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>Löschen bestätigen</translation>
    </message>
    <message>
        <source>Delete rule &apos;%1&apos;?</source>
        <translation>Regel „%1“ löschen?</translation>
    </message>
    <message numerus="yes">
        <source>%n condition(s)</source>
        <translation>
            <numerusform>%n Bedingung</numerusform>
            <numerusform>%n Bedingungen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ordivane::ui::RulesTab</name>
    <message>
        <source>📏 Smart Organization Rules</source>
        <translation>📏 Intelligente Sortierregeln</translation>
    </message>
    <message>
        <source>Create custom rules to automatically organize files based on patterns, size, age, and content. Rules are applied before standard classification.</source>
        <translation>Legen Sie eigene Regeln an, um Dateien nach Mustern, Größe, Alter und Inhalt automatisch zu ordnen. Regeln gelten vor der Standardklassifizierung.</translation>
    </message>
    <message>
        <source>Active Rules</source>
        <translation>Aktive Regeln</translation>
    </message>
    <message>
        <source>⚙️ &amp;Manage Rules</source>
        <translation>⚙️ &amp;Regeln verwalten</translation>
    </message>
    <message>
        <source>🧪 &amp;Test Rules</source>
        <translation>🧪 Regeln &amp;testen</translation>
    </message>
    <message>
        <source>Rule Examples</source>
        <translation>Beispielregeln</translation>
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
    Beispielregeln:

    1. Bildschirmfotos → Ordner Screenshots
    Muster: *screenshot*
    
    2. Große Videos → Videos/Large
    Muster: *.mp4
    Bedingung: Größe &gt; 100 MB
    
    3. Alte Dokumente → Archive
    Muster: *.pdf
    Bedingung: Älter als 365 Tage
    
    4. Rechnungen → Finance/Invoices
    Muster: *invoice*
    Bedingung: Endung: .pdf
    
    5. Fotos mit GPS → Photos/Locations
    Muster: *.jpg
    Bedingung: Hat GPS-Metadaten
        </translation>
    </message>
</context>
<context>
    <name>ordivane::ui::SettingsTab</name>
    <message>
        <source>⚡ Performance Settings</source>
        <translation>⚡ Leistung</translation>
    </message>
    <message>
        <source> MB</source>
        <translation> MB</translation>
    </message>
    <message>
        <source> sec</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Max File Size (MB):</source>
        <translation>Maximale Dateigröße (MB):</translation>
    </message>
    <message>
        <source>Scan Interval (seconds):</source>
        <translation>Prüfintervall (Sekunden):</translation>
    </message>
    <message>
        <source>A file is taken only once its size and modification time have not changed for this long. Raise it for a network share or a slow disk.</source>
        <translation>Eine Datei wird erst übernommen, wenn sich Größe und Änderungszeit so lange nicht geändert haben. Für Netzfreigaben oder langsame Datenträger erhöhen.</translation>
    </message>
    <message>
        <source>Wait before organizing (seconds):</source>
        <translation>Wartezeit vor dem Ordnen (Sekunden):</translation>
    </message>
    <message>
        <source>🎯 File Type Filters</source>
        <translation>🎯 Dateitypfilter</translation>
    </message>
    <message>
        <source>Only process these file types (leave empty for all):</source>
        <translation>Nur diese Dateitypen verarbeiten (leer lassen für alle):</translation>
    </message>
    <message>
        <source>e.g., .pdf, .jpg, .docx</source>
        <translation>z. B. .pdf, .jpg, .docx</translation>
    </message>
    <message>
        <source>🔧 Advanced Options</source>
        <translation>🔧 Erweiterte Optionen</translation>
    </message>
    <message>
        <source>Monitor subfolders recursively</source>
        <translation>Unterordner mit überwachen</translation>
    </message>
    <message>
        <source>Include hidden files</source>
        <translation>Versteckte Dateien einbeziehen</translation>
    </message>
    <message>
        <source>Also organize files and enter folders whose names start with &quot;.&quot;</source>
        <translation>Auch Dateien ordnen und Ordner durchsuchen, deren Namen mit „.“ beginnen</translation>
    </message>
    <message>
        <source>Create backup before moving files</source>
        <translation>Vor dem Verschieben eine Sicherung anlegen</translation>
    </message>
    <message>
        <source>Enable detailed logging</source>
        <translation>Ausführliche Protokollierung aktivieren</translation>
    </message>
    <message>
        <source>Backup Folder:</source>
        <translation>Sicherungsordner:</translation>
    </message>
    <message>
        <source>Auto: Output Folder/Backups/&lt;date&gt;</source>
        <translation>Automatisch: Ausgabeordner/Backups/&lt;Datum&gt;</translation>
    </message>
    <message>
        <source>Each backup goes into a folder named after the day, inside this folder</source>
        <translation>Jede Sicherung kommt in diesem Ordner in einen Unterordner, der nach dem Tag benannt ist</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>♻️ Duplicates</source>
        <translation>♻️ Duplikate</translation>
    </message>
    <message>
        <source>A file seen before:</source>
        <translation>Eine bereits bekannte Datei:</translation>
    </message>
    <message>
        <source>Move to the Duplicates folder</source>
        <translation>In den Ordner Duplicates verschieben</translation>
    </message>
    <message>
        <source>Move to the trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Leave it in place</source>
        <translation>Liegen lassen</translation>
    </message>
    <message>
        <source>Keep the copy with the original-looking name</source>
        <translation>Die Kopie mit dem ursprünglich wirkenden Namen behalten</translation>
    </message>
    <message>
        <source>invoice.pdf is kept and invoice(1).pdf is the duplicate, whichever came first</source>
        <translation>invoice.pdf wird behalten und invoice(1).pdf gilt als Duplikat, gleich welche zuerst kam</translation>
    </message>
    <message>
        <source>🚀 Advanced Features</source>
        <translation>🚀 Erweiterte Funktionen</translation>
    </message>
    <message>
        <source>Enable Content Analysis</source>
        <translation>Inhaltsanalyse aktivieren</translation>
    </message>
    <message>
        <source>Extract text and metadata from files for smarter organization</source>
        <translation>Text und Metadaten aus Dateien lesen, um klüger zu ordnen</translation>
    </message>
    <message>
        <source>Enable Smart Rules Engine</source>
        <translation>Regelwerk aktivieren</translation>
    </message>
    <message>
        <source>Create custom rules based on file name, size, age, and content</source>
        <translation>Eigene Regeln nach Dateiname, Größe, Alter und Inhalt anlegen</translation>
    </message>
    <message>
        <source>Enable Visual Analytics</source>
        <translation>Diagramme aktivieren</translation>
    </message>
    <message>
        <source>Display charts and graphs in the Analytics tab</source>
        <translation>Diagramme im Reiter Analysen anzeigen</translation>
    </message>
    <message>
        <source>💡 Advanced features will automatically use available system capabilities</source>
        <translation>💡 Erweiterte Funktionen nutzen automatisch, was das System bietet</translation>
    </message>
    <message>
        <source>🧭 Batches &amp;&amp; Startup</source>
        <translation>🧭 Stapel &amp;&amp; Start</translation>
    </message>
    <message>
        <source>Preview before a batch</source>
        <translation>Vorschau vor einem Stapel</translation>
    </message>
    <message>
        <source>Show where each file would go, and choose the files, before a batch</source>
        <translation>Vor einem Stapel zeigen, wohin jede Datei käme, und die Dateien auswählen</translation>
    </message>
    <message>
        <source>Start Ordivane when I log in</source>
        <translation>Ordivane bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>💾 Database Management</source>
        <translation>💾 Datenbankverwaltung</translation>
    </message>
    <message>
        <source>Store operation history, statistics, and enable undo functionality</source>
        <translation>Speichert Vorgangsverlauf und Statistik und ermöglicht das Rückgängigmachen</translation>
    </message>
    <message>
        <source>📜 &amp;View History</source>
        <translation>📜 &amp;Verlauf anzeigen</translation>
    </message>
    <message>
        <source>🔧 &amp;Optimize Database</source>
        <translation>🔧 Datenbank &amp;optimieren</translation>
    </message>
    <message>
        <source>🗑️ &amp;Clear Old Data</source>
        <translation>🗑️ &amp;Alte Daten löschen</translation>
    </message>
    <message>
        <source>⚙️ Configuration</source>
        <translation>⚙️ Konfiguration</translation>
    </message>
    <message>
        <source>💾 &amp;Save Configuration</source>
        <translation>💾 Einstellungen &amp;speichern</translation>
    </message>
    <message>
        <source>📂 &amp;Load Configuration</source>
        <translation>📂 Einstellungen &amp;laden</translation>
    </message>
    <message>
        <source>🔄 &amp;Reset to Defaults</source>
        <translation>🔄 Auf Standardwerte &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>🔄 Updates &amp;&amp; Information</source>
        <translation>🔄 Updates &amp;&amp; Informationen</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Version %2</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Version %2</translation>
    </message>
    <message>
        <source>Keep your application up to date with the latest features and bug fixes.</source>
        <translation>Halten Sie das Programm mit den neuesten Funktionen und Fehlerbehebungen aktuell.</translation>
    </message>
    <message>
        <source>🔄 Check for &amp;Updates</source>
        <translation>🔄 Nach &amp;Updates suchen</translation>
    </message>
    <message>
        <source>ℹ️ &amp;About</source>
        <translation>ℹ️ Ü&amp;ber</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::StatisticsTables</name>
    <message>
        <source>&amp;Time Range:</source>
        <translation>&amp;Zeitraum:</translation>
    </message>
    <message>
        <source>📈 Statistics Overview</source>
        <translation>📈 Statistik im Überblick</translation>
    </message>
    <message>
        <source>Metric</source>
        <translation>Kennzahl</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>🔄 Refresh Statistics</source>
        <translation>🔄 Statistik aktualisieren</translation>
    </message>
    <message>
        <source>Refresh Statistics</source>
        <translation>Statistik aktualisieren</translation>
    </message>
    <message>
        <source>📊 Files by Category</source>
        <translation>📊 Dateien nach Kategorie</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Total Files Processed</source>
        <translation>Verarbeitete Dateien gesamt</translation>
    </message>
    <message>
        <source>Duplicates Detected</source>
        <translation>Erkannte Duplikate</translation>
    </message>
    <message>
        <source>Errors Encountered</source>
        <translation>Aufgetretene Fehler</translation>
    </message>
    <message>
        <source>Success Rate</source>
        <translation>Erfolgsquote</translation>
    </message>
    <message>
        <source>Database Size</source>
        <translation>Datenbankgröße</translation>
    </message>
    <message>
        <source>Active Since</source>
        <translation>Aktiv seit</translation>
    </message>
    <message>
        <source>No files organized yet</source>
        <translation>Noch keine Dateien geordnet</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::SystemTrayManager</name>
    <message>
        <source>Show Window</source>
        <translation>Fenster anzeigen</translation>
    </message>
    <message>
        <source>Start Monitoring</source>
        <translation>Überwachung starten</translation>
    </message>
    <message>
        <source>Quick Actions</source>
        <translation>Schnellaktionen</translation>
    </message>
    <message>
        <source>Open Watch Folder</source>
        <translation>Überwachungsordner öffnen</translation>
    </message>
    <message>
        <source>Open Output Folder</source>
        <translation>Ausgabeordner öffnen</translation>
    </message>
    <message>
        <source>View Statistics</source>
        <translation>Statistik anzeigen</translation>
    </message>
    <message>
        <source>View Logs</source>
        <translation>Protokolle anzeigen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Minimized to Tray</source>
        <translation>In den Infobereich minimiert</translation>
    </message>
    <message>
        <source>Ordivane is running in the background</source>
        <translation>Ordivane läuft im Hintergrund</translation>
    </message>
    <message>
        <source>Hide to Tray</source>
        <translation>In den Infobereich</translation>
    </message>
    <message>
        <source>Stop Monitoring</source>
        <translation>Überwachung anhalten</translation>
    </message>
    <message>
        <source>Ordivane (Active)</source>
        <translation>Ordivane (aktiv)</translation>
    </message>
    <message>
        <source>Ordivane (Stopped)</source>
        <translation>Ordivane (angehalten)</translation>
    </message>
    <message>
        <source>File Organized</source>
        <translation>Datei einsortiert</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Failed to organize: %1</source>
        <translation>Einsortieren fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Organized %1/%2 files (%3% success)</source>
        <translation>%1/%2 Dateien geordnet (%3 % Erfolg)</translation>
    </message>
    <message>
        <source>Batch Complete</source>
        <translation>Stapel abgeschlossen</translation>
    </message>
</context>
<context>
    <name>ordivane::ui::VisualAnalytics</name>
    <message>
        <source>Storage (MB)</source>
        <translation>Speicher (MB)</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Files Organized</source>
        <translation>Geordnete Dateien</translation>
    </message>
    <message>
        <source>Last 24 Hours</source>
        <translation>Letzte 24 Stunden</translation>
    </message>
    <message>
        <source>Last 7 Days</source>
        <translation>Letzte 7 Tage</translation>
    </message>
    <message>
        <source>Last 30 Days</source>
        <translation>Letzte 30 Tage</translation>
    </message>
    <message>
        <source>Last 90 Days</source>
        <translation>Letzte 90 Tage</translation>
    </message>
    <message>
        <source>Last Year</source>
        <translation>Letztes Jahr</translation>
    </message>
    <message>
        <source>All Time</source>
        <translation>Gesamter Zeitraum</translation>
    </message>
    <message>
        <source>1 category</source>
        <translation>1 Kategorie</translation>
    </message>
    <message>
        <source>No files organized yet</source>
        <translation>Noch keine Dateien geordnet</translation>
    </message>
    <message>
        <source>📊 %1 files  •  💾 %2 MB  •  📁 %3</source>
        <translation>📊 %1 Dateien  •  💾 %2 MB  •  📁 %3</translation>
    </message>
    <message>
        <source>/day</source>
        <translation>/Tag</translation>
    </message>
    <message>
        <source>Other (%1)</source>
        <translation>Sonstige (%1)</translation>
    </message>
    <message>
        <source>%1: %2 files (%3%)</source>
        <translation>%1: %2 Dateien (%3 %)</translation>
    </message>
    <message>
        <source>📁

No files organized yet
Start monitoring to see data</source>
        <translation>📁

Noch keine Dateien geordnet
Starten Sie die Überwachung, um Daten zu sehen</translation>
    </message>
    <message>
        <source>💾

No storage data yet
Organize files to track usage</source>
        <translation>💾

Noch keine Speicherdaten
Ordnen Sie Dateien, um die Belegung zu verfolgen</translation>
    </message>
    <message>
        <source>📈

No activity yet
Start organizing to track progress</source>
        <translation>📈

Noch keine Aktivität
Beginnen Sie mit dem Ordnen, um den Verlauf zu sehen</translation>
    </message>
    <message>
        <source>📊 STATISTICS SUMMARY</source>
        <translation>📊 STATISTIK-ÜBERSICHT</translation>
    </message>
    <message>
        <source>FILES BY CATEGORY</source>
        <translation>DATEIEN NACH KATEGORIE</translation>
    </message>
    <message>
        <source>No data available</source>
        <translation>Keine Daten vorhanden</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Visual Analytics Dashboard</source>
        <translation>Analyse-Übersicht</translation>
    </message>
    <message>
        <source>Real-time insights and performance metrics</source>
        <translation>Einblicke und Kennzahlen in Echtzeit</translation>
    </message>
    <message>
        <source>● LIVE</source>
        <translation>● LIVE</translation>
    </message>
    <message>
        <source>Time Range:</source>
        <translation>Zeitraum:</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>📤 Export</source>
        <translation>📤 Exportieren</translation>
    </message>
    <message>
        <source>🔄 Refresh</source>
        <translation>🔄 Aktualisieren</translation>
    </message>
    <message>
        <source>Total Files</source>
        <translation>Dateien gesamt</translation>
    </message>
    <message>
        <source>Total Storage</source>
        <translation>Speicher gesamt</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Kategorien</translation>
    </message>
    <message>
        <source>Processing Speed</source>
        <translation>Verarbeitungstempo</translation>
    </message>
    <message>
        <source>0/day</source>
        <translation>0/Tag</translation>
    </message>
    <message>
        <source>📊 Files by Category</source>
        <translation>📊 Dateien nach Kategorie</translation>
    </message>
    <message>
        <source>💾 Storage Usage by Category</source>
        <translation>💾 Speicherbelegung nach Kategorie</translation>
    </message>
    <message>
        <source>📈 Files Organized Over Time</source>
        <translation>📈 Geordnete Dateien im Zeitverlauf</translation>
    </message>
    <message>
        <source>📊 Statistics Overview</source>
        <translation>📊 Statistik im Überblick</translation>
    </message>
    <message>
        <source>💡 &lt;b&gt;Qt Charts must be installed to get visual charts.&lt;/b&gt; Install it with &lt;code style=&quot;background-color: #1e1e1e; color: #00a2e8;&quot;&gt;&amp;nbsp;sudo apt-get install qt6-charts-dev&amp;nbsp;&lt;/code&gt; and build with ORDIVANE_WITH_CHARTS=ON.&lt;br&gt;&lt;br&gt;Showing text-based statistics below:</source>
        <translation>💡 &lt;b&gt;Für Diagramme muss Qt Charts installiert sein.&lt;/b&gt; Installieren Sie es mit &lt;code style=&quot;background-color: #1e1e1e; color: #00a2e8;&quot;&gt;&amp;nbsp;sudo apt-get install qt6-charts-dev&amp;nbsp;&lt;/code&gt; und bauen Sie mit ORDIVANE_WITH_CHARTS=ON.&lt;br&gt;&lt;br&gt;Unten folgt die Statistik als Text:</translation>
    </message>
    <message>
        <source>Export Analytics</source>
        <translation>Analysen exportieren</translation>
    </message>
    <message>
        <source>JSON Files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Data exported to:
</source>
        <translation>Daten exportiert nach:
</translation>
    </message>
    <message numerus="yes">
        <source>%n categories</source>
        <translation>
            <numerusform>%n Kategorie</numerusform>
            <numerusform>%n Kategorien</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ordivane::ui::WatchFolderList</name>
    <message>
        <source>More Folders</source>
        <translation>Weitere Ordner</translation>
    </message>
    <message>
        <source>Subfolders</source>
        <translation>Unterordner</translation>
    </message>
    <message>
        <source>More watch folders</source>
        <translation>Weitere Überwachungsordner</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add a watch folder</source>
        <translation>Einen Überwachungsordner hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Auto: Folder/Organized</source>
        <translation>Automatisch: Ordner/Organized</translation>
    </message>
    <message>
        <source>Only the folder on the left is watched.</source>
        <translation>Nur der Ordner links wird überwacht.</translation>
    </message>
    <message>
        <source>Watch %1</source>
        <translation>%1 überwachen</translation>
    </message>
    <message>
        <source>Output folder of %1</source>
        <translation>Ausgabeordner von %1</translation>
    </message>
    <message>
        <source>Include the subfolders of %1</source>
        <translation>Die Unterordner von %1 einbeziehen</translation>
    </message>
    <message>
        <source>Choose the output folder of %1</source>
        <translation>Den Ausgabeordner von %1 wählen</translation>
    </message>
    <message>
        <source>Remove the watch folder %1</source>
        <translation>Den Überwachungsordner %1 entfernen</translation>
    </message>
</context>
</TS>
