<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>contactform::DeliveryPage</name>
    <message>
        <source>Getting the mail delivered</source>
        <translation>Damit die Mail ankommt</translation>
    </message>
    <message>
        <source>Sender address, an address of your own site:</source>
        <translation>Absenderadresse, eine Adresse Ihrer eigenen Website:</translation>
    </message>
    <message>
        <source>empty: the mail comes from the visitor&apos;s address</source>
        <translation>leer: Die Mail kommt von der Adresse des Besuchers</translation>
    </message>
    <message>
        <source>Mail providers accept mail from your own domain; replies still go to the visitor.</source>
        <translation>Mailanbieter nehmen Mails Ihrer eigenen Domain an; Antworten gehen weiterhin an den Besucher.</translation>
    </message>
    <message>
        <source>Catch spam programs with a field people never see</source>
        <translation>Spamprogramme mit einem Feld abfangen, das Menschen nie sehen</translation>
    </message>
    <message>
        <source>Most emails per visitor in one hour (0: no limit):</source>
        <translation>Höchstens so viele Mails je Besucher in einer Stunde (0: keine Grenze):</translation>
    </message>
    <message>
        <source>Thank-you page to show after sending:</source>
        <translation>Dankeseite nach dem Senden:</translation>
    </message>
    <message>
        <source>https://... (empty: the script&apos;s own page)</source>
        <translation>https://... (leer: die eigene Seite des Skripts)</translation>
    </message>
    <message>
        <source>Do not show the recipient&apos;s address after sending</source>
        <translation>Die Adresse des Empfängers nach dem Senden nicht zeigen</translation>
    </message>
    <message>
        <source>Try and keep</source>
        <translation>Ausprobieren und aufbewahren</translation>
    </message>
    <message>
        <source>Try the form on this computer, with PHP, in your browser: its mails are listed, not delivered. Keep the settings, recipients included, in a file that pelmora-cli --settings reads too.</source>
        <translation>Probieren Sie das Formular auf diesem Rechner mit PHP in Ihrem Browser aus: Seine Mails werden aufgelistet, nicht zugestellt. Bewahren Sie die Einstellungen samt Empfängern in einer Datei auf, die auch pelmora-cli --settings liest.</translation>
    </message>
    <message>
        <source>Try the form</source>
        <translation>Formular ausprobieren</translation>
    </message>
    <message>
        <source>Open settings…</source>
        <translation>Einstellungen öffnen…</translation>
    </message>
    <message>
        <source>Save settings…</source>
        <translation>Einstellungen speichern…</translation>
    </message>
    <message>
        <source>Mail server…</source>
        <translation>Mailserver…</translation>
    </message>
</context>
<context>
    <name>contactform::FormSetupPage</name>
    <message>
        <source>Address email could be sent to</source>
        <translation>Adresse, an die die Mail geht</translation>
    </message>
    <message>
        <source>Address of who gets the submitted form.</source>
        <translation>Adresse dessen, der das abgeschickte Formular erhält.</translation>
    </message>
    <message>
        <source>Single address</source>
        <translation>Eine Adresse</translation>
    </message>
    <message>
        <source>Choice of addresses (person can choose who gets email, ie sales)</source>
        <translation>Auswahl von Adressen (der Besucher wählt, wer die Mail erhält, z. B. Vertrieb)</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Validate data</source>
        <translation>Eingaben prüfen</translation>
    </message>
    <message>
        <source>Check that these feilds are filled out before sending email.</source>
        <translation>Prüfen, dass diese Felder ausgefüllt sind, bevor die Mail gesendet wird.</translation>
    </message>
    <message>
        <source>Their name</source>
        <translation>Name des Besuchers</translation>
    </message>
    <message>
        <source>Their email address</source>
        <translation>Mailadresse des Besuchers</translation>
    </message>
    <message>
        <source>Subject of email</source>
        <translation>Betreff der Mail</translation>
    </message>
    <message>
        <source>Message body</source>
        <translation>Nachrichtentext</translation>
    </message>
    <message>
        <source>Subject Prefix</source>
        <translation>Betreff-Präfix</translation>
    </message>
    <message>
        <source>Adds this text to the subject, then you could setup a filter/rule in your email client to put these emails into a specific folder.</source>
        <translation>Stellt diesen Text vor den Betreff; so kann eine Regel in Ihrem Mailprogramm diese Mails in einen eigenen Ordner legen.</translation>
    </message>
    <message>
        <source>Prefix</source>
        <translation>Präfix</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>contactform::MailServerDialog</name>
    <message>
        <source>Mail server</source>
        <translation>Mailserver</translation>
    </message>
    <message>
        <source>Send the form&apos;s mail through the mail server of your site&apos;s domain instead of PHP&apos;s mail(), which many hosts restrict. Mail through it needs a sender address on the Delivery page.</source>
        <translation>Die Mails des Formulars über den Mailserver der Domain Ihrer Website senden statt über PHPs mail(), das viele Anbieter einschränken. Dafür braucht es eine Absenderadresse auf der Seite „Zustellung“.</translation>
    </message>
    <message>
        <source>Mail &amp;server:</source>
        <translation>Mail&amp;server:</translation>
    </message>
    <message>
        <source>e.g. smtp.example.com (empty: PHP&apos;s mail())</source>
        <translation>z. B. smtp.example.com (leer: PHPs mail())</translation>
    </message>
    <message>
        <source>S&amp;ecurity:</source>
        <translation>S&amp;icherheit:</translation>
    </message>
    <message>
        <source>STARTTLS (usually port 587)</source>
        <translation>STARTTLS (meist Port 587)</translation>
    </message>
    <message>
        <source>TLS from the start (usually port 465)</source>
        <translation>TLS von Anfang an (meist Port 465)</translation>
    </message>
    <message>
        <source>None: not encrypted (usually port 25)</source>
        <translation>Keine: unverschlüsselt (meist Port 25)</translation>
    </message>
    <message>
        <source>Without encryption the password and every message cross the network readable by anyone on the way. Use this only with a server on the same machine or network.</source>
        <translation>Ohne Verschlüsselung gehen das Passwort und jede Nachricht für jeden auf dem Weg lesbar durchs Netz. Nur mit einem Server auf demselben Rechner oder im selben Netz verwenden.</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port:</translation>
    </message>
    <message>
        <source>the usual one</source>
        <translation>der übliche</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Benutzer:</translation>
    </message>
    <message>
        <source>empty: the server needs no login</source>
        <translation>leer: Der Server braucht keine Anmeldung</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Pass&amp;wort:</translation>
    </message>
    <message>
        <source>Password &amp;file:</source>
        <translation>Passwort&amp;datei:</translation>
    </message>
    <message>
        <source>a file on the web server, outside the web root</source>
        <translation>eine Datei auf dem Webserver, außerhalb des Web-Stammordners</translation>
    </message>
    <message>
        <source>The password is kept as typed in the PHP script you upload and in settings files you save. To keep it out of both, put it in a file on the web server, outside the folders the web server shows, and give that file&apos;s path instead: the script reads it at each post.</source>
        <translation>Das Passwort steht so, wie es eingegeben wurde, im hochgeladenen PHP-Skript und in gespeicherten Einstellungsdateien. Um es aus beiden herauszuhalten, legen Sie es in eine Datei auf dem Webserver außerhalb der Ordner, die der Webserver zeigt, und geben Sie stattdessen den Pfad dieser Datei an: Das Skript liest sie bei jedem Absenden.</translation>
    </message>
    <message>
        <source>&amp;Trusted certificates:</source>
        <translation>&amp;Vertrauenswürdige Zertifikate:</translation>
    </message>
    <message>
        <source>empty: the web server&apos;s own list</source>
        <translation>leer: die eigene Liste des Webservers</translation>
    </message>
    <message>
        <source>The server&apos;s certificate and name are always checked. Give a CA file on the web server only when your mail server&apos;s certificate comes from a CA of its own.</source>
        <translation>Zertifikat und Name des Servers werden immer geprüft. Geben Sie nur dann eine CA-Datei auf dem Webserver an, wenn das Zertifikat Ihres Mailservers von einer eigenen CA stammt.</translation>
    </message>
    <message>
        <source>&amp;Keep copies in:</source>
        <translation>&amp;Kopien aufbewahren in:</translation>
    </message>
    <message>
        <source>a folder on the web server (empty: no copies)</source>
        <translation>ein Ordner auf dem Webserver (leer: keine Kopien)</translation>
    </message>
    <message>
        <source>Every message is first kept there as a .eml file, so none is lost when delivery fails. Choose a folder outside the web root.</source>
        <translation>Jede Nachricht wird dort zuerst als .eml-Datei aufbewahrt, damit keine verloren geht, wenn die Zustellung scheitert. Wählen Sie einen Ordner außerhalb des Web-Stammordners.</translation>
    </message>
    <message>
        <source>Send a &amp;test mail</source>
        <translation>&amp;Testmail senden</translation>
    </message>
    <message>
        <source>The test mail&apos;s steps and the server&apos;s answers appear here.</source>
        <translation>Die Schritte der Testmail und die Antworten des Servers erscheinen hier.</translation>
    </message>
    <message>
        <source>The server&apos;s answers</source>
        <translation>Die Antworten des Servers</translation>
    </message>
    <message>
        <source>State st&amp;ore:</source>
        <translation>&amp;Zustandsspeicher:</translation>
    </message>
    <message>
        <source>folder, or redis://host:6379/0 for several web servers</source>
        <translation>folder, oder redis://host:6379/0 für mehrere Webserver</translation>
    </message>
    <message>
        <source>Store p&amp;assword file:</source>
        <translation>Speicher-P&amp;asswortdatei:</translation>
    </message>
    <message>
        <source>a file on the web server (empty: no password)</source>
        <translation>eine Datei auf dem Webserver (leer: kein Passwort)</translation>
    </message>
    <message>
        <source>The limits per hour count in a folder of the web server. A site on several web servers counts them in one Redis they all reach instead (redis://, or rediss:// for TLS), so that the limits hold across all of them; the web servers need PHP&apos;s redis extension.</source>
        <translation>Die Grenzen pro Stunde zählen in einem Ordner des Webservers. Eine Website auf mehreren Webservern zählt sie stattdessen in einem Redis, das alle erreichen (redis://, oder rediss:// für TLS), damit die Grenzen über alle hinweg gelten; die Webserver brauchen PHPs Erweiterung redis.</translation>
    </message>
    <message>
        <source>Test the sto&amp;re</source>
        <translation>Speicher p&amp;rüfen</translation>
    </message>
</context>
<context>
    <name>contactform::MailsWindow</name>
    <message>
        <source>Mails sent by the form</source>
        <translation>Vom Formular gesendete Mails</translation>
    </message>
    <message>
        <source>Open the page</source>
        <translation>Seite öffnen</translation>
    </message>
    <message>
        <source>Fill in the form in your browser and send it: the mail it would send shows here.</source>
        <translation>Füllen Sie das Formular im Browser aus und senden Sie es ab: Die Mail, die es senden würde, erscheint hier.</translation>
    </message>
    <message>
        <source>Your form runs at %1 until this window is closed. Mails are kept here, not delivered.</source>
        <translation>Ihr Formular läuft unter %1, bis dieses Fenster geschlossen wird. Die Mails werden hier aufbewahrt, nicht zugestellt.</translation>
    </message>
    <message>
        <source>The form&apos;s server has stopped.</source>
        <translation>Der Server des Formulars wurde beendet.</translation>
    </message>
    <message>
        <source> On your site they go through the mail server %1.</source>
        <translation> Auf Ihrer Website gehen sie über den Mailserver %1.</translation>
    </message>
</context>
<context>
    <name>contactform::TForm1</name>
    <message>
        <source>Pelmora</source>
        <translation>Pelmora</translation>
    </message>
    <message>
        <source>Form setup</source>
        <translation>Formular einrichten</translation>
    </message>
    <message>
        <source>Form code</source>
        <translation>Formularcode</translation>
    </message>
    <message>
        <source>Instructions</source>
        <translation>Anleitung</translation>
    </message>
    <message>
        <source>Insert the html code below into your contact page. Then, make sure that the generated php file is located in the same folder on the server.</source>
        <translation>Fügen Sie den HTML-Code unten in Ihre Kontaktseite ein. Legen Sie dann die erzeugte PHP-Datei auf dem Server in denselben Ordner.</translation>
    </message>
    <message>
        <source>You can change the form colors and size with a normal html editor, but be sure not to edit to much as you may break the form and script.</source>
        <translation>Farben und Größe des Formulars können Sie mit einem gewöhnlichen HTML-Editor ändern; ändern Sie aber nicht zu viel, sonst funktionieren Formular und Skript womöglich nicht mehr.</translation>
    </message>
    <message>
        <source>Form html code</source>
        <translation>HTML-Code des Formulars</translation>
    </message>
    <message>
        <source>Select all and copy</source>
        <translation>Alles auswählen und kopieren</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Zustellung</translation>
    </message>
    <message>
        <source>Vist my website</source>
        <translation>Meine Website besuchen</translation>
    </message>
    <message>
        <source>Open settings</source>
        <translation>Einstellungen öffnen</translation>
    </message>
    <message>
        <source>Pelmora settings</source>
        <translation>Pelmora-Einstellungen</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>PHP Files</source>
        <translation>PHP-Dateien</translation>
    </message>
    <message>
        <source>Sender address: %1</source>
        <translation>Absenderadresse: %1</translation>
    </message>
    <message>
        <source>Thank-you page: %1</source>
        <translation>Dankeseite: %1</translation>
    </message>
    <message>
        <source>Single address: %1</source>
        <translation>Eine Adresse: %1</translation>
    </message>
    <message>
        <source>The address of &quot;%1&quot;: %2</source>
        <translation>Die Adresse von „%1“: %2</translation>
    </message>
    <message>
        <source>Prefix: %1</source>
        <translation>Präfix: %1</translation>
    </message>
    <message>
        <source>&amp;Markup style:</source>
        <translation>&amp;Markup-Stil:</translation>
    </message>
    <message>
        <source>Classic: the form and the script&apos;s pages as Pelmora always wrote them. Accessible: labelled fields and today&apos;s HTML, for screen readers, keyboards and phones. Build and Try the form use it.</source>
        <translation>Klassisch: das Formular und die Seiten des Skripts, wie Pelmora sie immer geschrieben hat. Barrierefrei: beschriftete Felder und heutiges HTML, für Screenreader, Tastatur und Handy. „Erstellen“ und „Formular ausprobieren“ verwenden ihn.</translation>
    </message>
    <message>
        <source>Classic</source>
        <translation>Klassisch</translation>
    </message>
    <message>
        <source>Accessible</source>
        <translation>Barrierefrei</translation>
    </message>
    <message>
        <source>&amp;Language of the pages:</source>
        <translation>&amp;Sprache der Seiten:</translation>
    </message>
    <message>
        <source>The language that the accessible style&apos;s pages (sent, error) declare, as a tag such as en, de or pt-BR, so that screen readers speak them in it.</source>
        <translation>Die Sprache, die die Seiten des barrierefreien Stils (gesendet, Fehler) angeben, als Kürzel wie en, de oder pt-BR, damit Screenreader sie in dieser Sprache vorlesen.</translation>
    </message>
    <message>
        <source>Language of the pages: %1</source>
        <translation>Sprache der Seiten: %1</translation>
    </message>
    <message>
        <source>The settings cannot be saved: %1</source>
        <translation>Die Einstellungen können nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>contactform::TForm2</name>
    <message>
        <source>Manage emails</source>
        <translation>Mailadressen verwalten</translation>
    </message>
    <message>
        <source>Name (description)</source>
        <translation>Name (Beschreibung)</translation>
    </message>
    <message>
        <source>Email address</source>
        <translation>Mailadresse</translation>
    </message>
    <message>
        <source>Add email</source>
        <translation>Adresse hinzufügen</translation>
    </message>
    <message>
        <source>Delete email</source>
        <translation>Adresse löschen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Adding new email 1/2</source>
        <translation>Neue Adresse hinzufügen 1/2</translation>
    </message>
    <message>
        <source>Name/Description</source>
        <translation>Name/Beschreibung</translation>
    </message>
    <message>
        <source>Adding new email 2/2</source>
        <translation>Neue Adresse hinzufügen 2/2</translation>
    </message>
    <message>
        <source>You left one of the two feilds blank, please try again.</source>
        <translation>Eines der beiden Felder ist leer geblieben, bitte versuchen Sie es noch einmal.</translation>
    </message>
</context>
<context>
    <name>contactform::core</name>
    <message>
        <source>You have chossen to use a list of emails, but havn&apos;t put any emails in the list</source>
        <translation>Sie haben eine Liste von Mailadressen gewählt, aber noch keine Adresse in die Liste eingetragen.</translation>
    </message>
    <message>
        <source>You must have at least one &apos;validation&apos; ticked, preferbly there email address</source>
        <translation>Mindestens eine Prüfung muss angekreuzt sein, am besten die Mailadresse.</translation>
    </message>
    <message>
        <source>Mail through a mail server (&quot;smtpHost&quot;) needs a sender address (&quot;senderAddress&quot;): the server is told who sends each mail, and that must be an address of your site.</source>
        <translation>Mails über einen Mailserver („smtpHost“) brauchen eine Absenderadresse („senderAddress“): Dem Server wird gesagt, wer jede Mail sendet, und das muss eine Adresse Ihrer Website sein.</translation>
    </message>
</context>
<context>
    <name>contactform::trial::FormTrial</name>
    <message>
        <source>Trying the form needs PHP&apos;s command-line program &quot;php&quot;: install the package php-cli and try again.</source>
        <translation>Zum Ausprobieren des Formulars wird das PHP-Kommandozeilenprogramm „php“ gebraucht: Installieren Sie das Paket php-cli und versuchen Sie es noch einmal.</translation>
    </message>
</context>
<context>
    <name>exestore::gui</name>
    <message>
        <source>This program is installed and is never changed. The banner was stored in your own copy of it, &quot;%1&quot;, which runs from now on when you start the program.</source>
        <translation>Dieses Programm ist installiert und wird nie verändert. Das Banner wurde in Ihrer eigenen Kopie „%1“ gespeichert, die von jetzt an läuft, wenn Sie das Programm starten.</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel1</name>
    <message>
        <source>Break Frames</source>
        <translation>Aus Frames ausbrechen</translation>
    </message>
    <message>
        <source>All Browsers</source>
        <translation>Alle Browser</translation>
    </message>
    <message>
        <source>If a visitor comes to your site and is looking through frames, this script will automatically make the page &apos;break out&apos; of frames.</source>
        <translation>Sieht ein Besucher Ihre Seite in einem Frame, lässt dieses Skript die Seite von selbst aus dem Frame „ausbrechen“.</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel10</name>
    <message>
        <source>Popup Page</source>
        <translation>Popup-Seite</translation>
    </message>
    <message>
        <source>All Browsers</source>
        <translation>Alle Browser</translation>
    </message>
    <message>
        <source>Once your page loads, after X (define below) seconds pass a pop-up window will open.</source>
        <translation>Wenn Ihre Seite geladen ist, öffnet sich nach X Sekunden (unten einstellen) ein Popup-Fenster.</translation>
    </message>
    <message>
        <source>URL to open:</source>
        <translation>Zu öffnende URL:</translation>
    </message>
    <message>
        <source>Seconds to wait:</source>
        <translation>Wartezeit in Sekunden:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel2</name>
    <message>
        <source> Bookmark Us!</source>
        <translation> Lesezeichen setzen!</translation>
    </message>
    <message>
        <source>Internet Explorer Only</source>
        <translation>Nur Internet Explorer</translation>
    </message>
    <message>
        <source> Allow your visitors to click one text link to quickly and easily add your site to their &quot;Favorites.&quot; (Netscape Users won&apos;t get any errors, but instead see a message reminding them to bookmark) </source>
        <translation> Mit einem Klick auf einen Textlink nehmen Ihre Besucher Ihre Site schnell und einfach in ihre „Favoriten“ auf. (Netscape-Nutzer erhalten keinen Fehler, sondern einen Hinweis, ein Lesezeichen zu setzen) </translation>
    </message>
    <message>
        <source>URL to bookmark</source>
        <translation>URL für das Lesezeichen</translation>
    </message>
    <message>
        <source>Name of your site:</source>
        <translation>Name Ihrer Site:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel3</name>
    <message>
        <source>Email This Page</source>
        <translation>Seite per Mail senden</translation>
    </message>
    <message>
        <source>All Browsers</source>
        <translation>Alle Browser</translation>
    </message>
    <message>
        <source>Allow your visitors to email the current page to a friend. They just enter a friend&apos;s name and email address. It will send them a link to the current web page address in an email message signed by you. Perfect!</source>
        <translation>Ihre Besucher können die aktuelle Seite per Mail an einen Freund senden. Sie geben nur Namen und Mailadresse des Freundes ein; er erhält einen Link auf die Seite in einer Mail, die Sie unterzeichnen. Perfekt!</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel4</name>
    <message>
        <source>Set Homepage Link</source>
        <translation>Link „Als Startseite“</translation>
    </message>
    <message>
        <source>All Browsers</source>
        <translation>Alle Browser</translation>
    </message>
    <message>
        <source>Allow the visitor to set your site as their homepage with a link. This works best in Internet Explorer, but also displays the appropriate information based on browser type. </source>
        <translation>Der Besucher macht Ihre Site mit einem Link zu seiner Startseite. Das geht am besten im Internet Explorer; andere Browser zeigen die passende Anleitung. </translation>
    </message>
    <message>
        <source>Link for them to set as homepage</source>
        <translation>Link, den sie als Startseite setzen</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel5</name>
    <message>
        <source>Logo Branding</source>
        <translation>Schwebendes Logo</translation>
    </message>
    <message>
        <source>All Browsers</source>
        <translation>Alle Browser</translation>
    </message>
    <message>
        <source>Have you seen the floating logo on Geocities sites? How would you like to have your own logo floating in the corner of your site? This script does just that! Awesome! </source>
        <translation>Kennen Sie das schwebende Logo auf Geocities-Seiten? Wie wäre Ihr eigenes Logo, das in der Ecke Ihrer Site schwebt? Genau das macht dieses Skript! Toll! </translation>
    </message>
    <message>
        <source>Mouseover::</source>
        <translation>Mouseover:</translation>
    </message>
    <message>
        <source>Link for logo:</source>
        <translation>Link des Logos:</translation>
    </message>
    <message>
        <source>Logo Width</source>
        <translation>Breite des Logos</translation>
    </message>
    <message>
        <source>Logo Height</source>
        <translation>Höhe des Logos</translation>
    </message>
    <message>
        <source>URL to image:</source>
        <translation>URL des Bildes:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel6</name>
    <message>
        <source>Frameless Popup</source>
        <translation>Rahmenloses Popup</translation>
    </message>
    <message>
        <source>All Browsers</source>
        <translation>Alle Browser</translation>
    </message>
    <message>
        <source>(IE4+) Launches a popup window without the Windows frame or titlebar. In other browsers, it launches a standard popup window. Position, width, and height are settable. Automatic closing of the window on leaving the page may also be optionally set. ! </source>
        <translation>(IE4+) Öffnet ein Popup-Fenster ohne Windows-Rahmen und Titelleiste, in anderen Browsern ein gewöhnliches Popup-Fenster. Position, Breite und Höhe lassen sich einstellen, auf Wunsch auch das Schließen des Fensters beim Verlassen der Seite. ! </translation>
    </message>
    <message>
        <source>URL to open:</source>
        <translation>Zu öffnende URL:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>AutoClose:</source>
        <translation>Selbst schließen:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel7</name>
    <message>
        <source> Browser-Specific Entry</source>
        <translation> Browserabhängiger Einstieg</translation>
    </message>
    <message>
        <source>All Browsers</source>
        <translation>Alle Browser</translation>
    </message>
    <message>
        <source>If you maintain a different page for Microsoft Internet Explorer and another for Netscape browsers, you should use this script. Quite simply, it sends the right browser to the right browser-optimized page.</source>
        <translation>Wenn Sie eine Seite für Microsoft Internet Explorer und eine andere für Netscape-Browser pflegen, ist dieses Skript das richtige: Es schickt jeden Browser zu der für ihn gemachten Seite.</translation>
    </message>
    <message>
        <source>Internet Explorer goes to -</source>
        <translation>Internet Explorer geht zu -</translation>
    </message>
    <message>
        <source>Netscape goes to -</source>
        <translation>Netscape geht zu -</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel8</name>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Newer Browsers</source>
        <translation>Neuere Browser</translation>
    </message>
    <message>
        <source>Redirects a user to the page based on their language. For example, English language user browsers, which report the language as &apos;en&apos; in most cases, can be redirected to an English page, while Spanish language user browser, which report the language as &apos;es&apos; in most cases, can be sent to a separate Spanish page. You will have to modify source to setup where they are redirect to.</source>
        <translation>Leitet Besucher auf die Seite ihrer Sprache um. Browser mit englischer Sprache, die meist „en“ melden, kommen zum Beispiel auf eine englische Seite, Browser mit spanischer Sprache, die meist „es“ melden, auf eine eigene spanische Seite. Wohin umgeleitet wird, stellen Sie im Quelltext ein.</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::SnippetPanel9</name>
    <message>
        <source>Skelby Search</source>
        <translation>Skelby-Suche</translation>
    </message>
    <message>
        <source>All Browsers</source>
        <translation>Alle Browser</translation>
    </message>
    <message>
        <source>This search form gives you the possibility to search the 42 most popular search engines and directories. The form is transparent, so you can paste it right on your Web site to fit your design ... and it is only one line! Having this on your page gives me people a reason to set as there homepage! </source>
        <translation>Mit diesem Suchformular durchsuchen Sie die 42 beliebtesten Suchmaschinen und Verzeichnisse. Das Formular ist durchsichtig und passt sich so in Ihr Design ein … und es ist nur eine Zeile! Damit haben Besucher einen Grund mehr, Ihre Seite als Startseite zu setzen! </translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Generate Code</source>
        <translation>Code erzeugen</translation>
    </message>
</context>
<context>
    <name>snippets::TForm2</name>
    <message>
        <source>Ombrisk</source>
        <translation>Ombrisk</translation>
    </message>
    <message>
        <source>&gt;&gt; Break Frames</source>
        <translation>&gt;&gt; Aus Frames ausbrechen</translation>
    </message>
    <message>
        <source>&gt;&gt; Bookmark Us!</source>
        <translation>&gt;&gt; Lesezeichen setzen!</translation>
    </message>
    <message>
        <source>&gt;&gt; Email This Page</source>
        <translation>&gt;&gt; Seite per Mail senden</translation>
    </message>
    <message>
        <source>&gt;&gt; Set Homepage</source>
        <translation>&gt;&gt; Als Startseite</translation>
    </message>
    <message>
        <source>&gt;&gt; Logo Branding</source>
        <translation>&gt;&gt; Schwebendes Logo</translation>
    </message>
    <message>
        <source>&gt;&gt; Frameless Popup</source>
        <translation>&gt;&gt; Rahmenloses Popup</translation>
    </message>
    <message>
        <source>&gt;&gt; Browser  Entry</source>
        <translation>&gt;&gt; Browser-Einstieg</translation>
    </message>
    <message>
        <source>&gt;&gt; Language</source>
        <translation>&gt;&gt; Sprache</translation>
    </message>
    <message>
        <source>&gt;&gt; Skelby search</source>
        <translation>&gt;&gt; Skelby-Suche</translation>
    </message>
    <message>
        <source>&gt;&gt; Popup Page</source>
        <translation>&gt;&gt; Popup-Seite</translation>
    </message>
    <message>
        <source>Visit my website</source>
        <translation>Meine Website besuchen</translation>
    </message>
    <message>
        <source>For today&apos;s browsers</source>
        <translation>Für heutige Browser</translation>
    </message>
    <message>
        <source>Generate Code and Preview give the version of the snippet written for today&apos;s browsers</source>
        <translation>„Code erzeugen“ und „Vorschau“ liefern die Fassung des Snippets für heutige Browser</translation>
    </message>
</context>
<context>
    <name>snippets::TForm4</name>
    <message>
        <source>Source Code</source>
        <translation>Quelltext</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Html (*.html)</source>
        <translation>HTML (*.html)</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Text (*.txt)</translation>
    </message>
</context>
</TS>
