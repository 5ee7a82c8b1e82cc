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
        <source>empty: the mail comes from the visitor&apos;s address</source>
        <translation>leer: Die Mail kommt von der Adresse des Besuchers</translation>
    </message>
    <message>
        <source>Mail providers accept mail from your own domain; replies still go to the visitor.</source>
        <translation>Mailanbieter nehmen Mails Ihrer eigenen Domain an; Antworten gehen weiterhin an den Besucher.</translation>
    </message>
    <message>
        <source>https://... (empty: the script&apos;s own page)</source>
        <translation>https://... (leer: die eigene Seite des Skripts)</translation>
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
        <source>&amp;Sender address, an address of your own site:</source>
        <translation>&amp;Absenderadresse, eine Adresse Ihrer eigenen Website:</translation>
    </message>
    <message>
        <source>Catch spa&amp;m programs with a field people never see</source>
        <translation>Spa&amp;mprogramme mit einem unsichtbaren Feld abfangen</translation>
    </message>
    <message>
        <source>Most emails per &amp;visitor in one hour (0: no limit):</source>
        <translation>Höchstens so viele Mails je &amp;Besucher und Stunde (0: keine Grenze):</translation>
    </message>
    <message>
        <source>T&amp;hank-you page to show after sending:</source>
        <translation>&amp;Dankeseite nach dem Senden:</translation>
    </message>
    <message>
        <source>Do &amp;not show the recipient&apos;s address after sending</source>
        <translation>Die Adresse des Empfängers nach dem Senden &amp;nicht zeigen</translation>
    </message>
    <message>
        <source>T&amp;ry the form</source>
        <translation>Aus&amp;probieren</translation>
    </message>
    <message>
        <source>&amp;Open settings…</source>
        <translation>Öffn&amp;en…</translation>
    </message>
    <message>
        <source>S&amp;ave settings…</source>
        <translation>&amp;Speichern…</translation>
    </message>
    <message>
        <source>Ma&amp;il server…</source>
        <translation>Ma&amp;ilserver…</translation>
    </message>
    <message>
        <source>Mor&amp;e…</source>
        <translation>&amp;Weitere…</translation>
    </message>
    <message>
        <source>More delivery settings</source>
        <translation>Weitere Einstellungen der Zustellung</translation>
    </message>
    <message>
        <source>Spam guard…</source>
        <translation>Spamschutz …</translation>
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
        <source>Validate data</source>
        <translation>Eingaben prüfen</translation>
    </message>
    <message>
        <source>Check that these feilds are filled out before sending email.</source>
        <translation>Prüfen, dass diese Felder ausgefüllt sind, bevor die Mail gesendet wird.</translation>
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
        <source>&amp;Single address</source>
        <translation>&amp;Eine Adresse</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>The single address that gets the submitted form</source>
        <translation>Die eine Adresse, die das gesendete Formular erhält</translation>
    </message>
    <message>
        <source>C&amp;hoice of addresses (person can choose who gets email, ie sales)</source>
        <translation>Aus&amp;wahl von Adressen (der Besucher wählt, wer die Mail erhält, z. B. Vertrieb)</translation>
    </message>
    <message>
        <source>The addresses the person can choose from, as the list holds them</source>
        <translation>Die Adressen, unter denen der Besucher wählt, wie die Liste sie enthält</translation>
    </message>
    <message>
        <source>Choice of addresses</source>
        <translation>Auswahl von Adressen</translation>
    </message>
    <message>
        <source>Edit the list of addresses to choose from</source>
        <translation>Die Liste der Adressen zur Auswahl bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>Ä&amp;ndern</translation>
    </message>
    <message>
        <source>Their &amp;name</source>
        <translation>Na&amp;me des Besuchers</translation>
    </message>
    <message>
        <source>Their email add&amp;ress</source>
        <translation>Mail&amp;adresse des Besuchers</translation>
    </message>
    <message>
        <source>Su&amp;bject of email</source>
        <translation>Be&amp;treff der Mail</translation>
    </message>
    <message>
        <source>Message bod&amp;y</source>
        <translation>Nachrichtente&amp;xt</translation>
    </message>
    <message>
        <source>&amp;Prefix</source>
        <translation>&amp;Präfix</translation>
    </message>
    <message>
        <source>B&amp;uild</source>
        <translation>E&amp;rstellen</translation>
    </message>
    <message>
        <source>Rese&amp;t</source>
        <translation>Zurück&amp;setzen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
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
        <translation>Datei auf dem Webserver, nicht im Web-Stammordner</translation>
    </message>
    <message>
        <source>The password is kept as typed in the PHP script you upload and in settings files you save, which are written readable by you alone. To keep it out of both, put it in a file on the web server, outside the folders the web server shows, and give that file&apos;s path instead: the script reads it at each post.</source>
        <translation>Das Passwort steht so, wie es eingegeben wurde, im hochgeladenen PHP-Skript und in gespeicherten Einstellungsdateien, die nur für Sie lesbar geschrieben werden. Um es aus beiden herauszuhalten, legen Sie es in eine Datei auf dem Webserver außerhalb der Ordner, die der Webserver zeigt, und geben Sie stattdessen den Pfad dieser Datei an: Das Skript liest sie bei jedem Absenden.</translation>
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
        <source>The test mail&apos;s steps and the server&apos;s answers appear here.</source>
        <translation>Die Schritte der Testmail und die Antworten des Servers erscheinen hier.</translation>
    </message>
    <message>
        <source>The server&apos;s answers</source>
        <translation>Die Antworten des Servers</translation>
    </message>
    <message>
        <source>DKIM signature: sign here only when your host does not sign the mail of your domain itself (ask it, or look for a DKIM-Signature with d=your domain in a mail the form sent). The script then signs every mail with a private key it reads on the web server.</source>
        <translation>DKIM-Signatur: Nur hier signieren, wenn Ihr Hoster die Mails Ihrer Domain nicht selbst signiert (fragen Sie ihn, oder suchen Sie in einer Mail des Formulars nach einer DKIM-Signature mit d=Ihre Domain). Das Skript signiert dann jede Mail mit einem privaten Schlüssel, den es auf dem Webserver liest.</translation>
    </message>
    <message>
        <source>DKIM &amp;domain:</source>
        <translation>DKIM-D&amp;omain:</translation>
    </message>
    <message>
        <source>empty: not signed; e.g. example.com, the sender&apos;s domain</source>
        <translation>leer: nicht signieren; z. B. die Absender-Domain</translation>
    </message>
    <message>
        <source>Se&amp;lector:</source>
        <translation>Se&amp;lektor:</translation>
    </message>
    <message>
        <source>e.g. contact2027</source>
        <translation>z. B. contact2027</translation>
    </message>
    <message>
        <source>Private ke&amp;y file:</source>
        <translation>Da&amp;tei des privaten Schlüssels:</translation>
    </message>
    <message>
        <source>the key&apos;s path on the web server, outside the web root</source>
        <translation>Pfad auf dem Webserver, nicht im Web-Stammordner</translation>
    </message>
    <message>
        <source>Make a key pa&amp;ir…</source>
        <translation>Schlüsselpaar &amp;erzeugen…</translation>
    </message>
    <message>
        <source>After a key pair is made, the DNS TXT record to publish appears here, ready to copy.</source>
        <translation>Nach dem Erzeugen eines Schlüsselpaars steht hier der DNS-TXT-Eintrag zum Veröffentlichen, bereit zum Kopieren.</translation>
    </message>
    <message>
        <source>The DNS TXT record to publish</source>
        <translation>Der zu veröffentlichende DNS-TXT-Eintrag</translation>
    </message>
    <message>
        <source>Enter the DKIM domain and the selector first: the record is named after them.</source>
        <translation>Geben Sie zuerst die DKIM-Domain und den Selektor ein: Der Eintrag wird nach ihnen benannt.</translation>
    </message>
    <message>
        <source>openssl was not found: install it to make a key pair.</source>
        <translation>openssl wurde nicht gefunden: Installieren Sie es, um ein Schlüsselpaar zu erzeugen.</translation>
    </message>
    <message>
        <source>PEM keys</source>
        <translation>PEM-Schlüssel</translation>
    </message>
    <message>
        <source>Save the private key</source>
        <translation>Privaten Schlüssel speichern</translation>
    </message>
    <message>
        <source>openssl could not be started.</source>
        <translation>openssl konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Making the key pair…</source>
        <translation>Schlüsselpaar wird erzeugt…</translation>
    </message>
    <message>
        <source>openssl could not make the key pair: %1</source>
        <translation>openssl konnte das Schlüsselpaar nicht erzeugen: %1</translation>
    </message>
    <message>
        <source>openssl could not make the key pair.</source>
        <translation>openssl konnte das Schlüsselpaar nicht erzeugen.</translation>
    </message>
    <message>
        <source>The private key is saved in %1. Upload it to the web server, outside the web root, enter its path there above, and publish the record below.</source>
        <translation>Der private Schlüssel ist in %1 gespeichert. Laden Sie ihn auf den Webserver außerhalb des Web-Stammordners, tragen Sie oben seinen Pfad dort ein und veröffentlichen Sie den Eintrag unten.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Password file</source>
        <translation>Passwortdatei</translation>
    </message>
    <message>
        <source>Send a test &amp;mail</source>
        <translation>Test&amp;mail senden</translation>
    </message>
    <message>
        <source>Test mail result</source>
        <translation>Ergebnis der Testmail</translation>
    </message>
    <message>
        <source>The mail server&apos;s host name was not found: check how it is spelt, and that this computer is online.</source>
        <translation>Der Name des Mailservers wurde nicht gefunden: Prüfen Sie die Schreibweise und ob dieser Computer online ist.</translation>
    </message>
    <message>
        <source>The mail server refused the connection: nothing takes mail at that port. Check the port and the security setting.</source>
        <translation>Der Mailserver hat die Verbindung abgewiesen: An diesem Port nimmt niemand Mail an. Prüfen Sie Port und Sicherheit.</translation>
    </message>
    <message>
        <source>The mail server did not answer in time: check its name and port, and whether a firewall blocks the way.</source>
        <translation>Der Mailserver hat nicht rechtzeitig geantwortet: Prüfen Sie Name und Port und ob eine Firewall den Weg sperrt.</translation>
    </message>
    <message>
        <source>The mail server&apos;s certificate could not be checked: it is not for that host name, has expired, or comes from an authority that is not trusted (see Trusted certificates).</source>
        <translation>Das Zertifikat des Mailservers ließ sich nicht prüfen: Es gilt nicht für diesen Namen, ist abgelaufen oder stammt von einer Stelle, der nicht vertraut wird (siehe Vertrauenswürdige Zertifikate).</translation>
    </message>
    <message>
        <source>%1 (the usual one)</source>
        <translation>%1 (der übliche)</translation>
    </message>
    <message>
        <source>Mail through a mail server needs a sender address, an address of your site: enter it on the Delivery page.</source>
        <translation>Mail über einen Mailserver braucht eine Absenderadresse, eine Adresse Ihrer Website: Geben Sie sie auf der Seite Zustellung ein.</translation>
    </message>
    <message>
        <source>Enter the mail server first.</source>
        <translation>Geben Sie zuerst den Mailserver ein.</translation>
    </message>
    <message>
        <source>Sender address (Delivery page): %1</source>
        <translation>Absenderadresse (Seite Zustellung): %1</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Wird gesendet…</translation>
    </message>
    <message>
        <source>sent: %1</source>
        <translation>gesendet: %1</translation>
    </message>
    <message>
        <source>server: %1</source>
        <translation>Server: %1</translation>
    </message>
    <message>
        <source>The test mail was sent to %1: the settings work.</source>
        <translation>Die Testmail wurde an %1 gesendet: Die Einstellungen funktionieren.</translation>
    </message>
    <message>
        <source>PHP could not be started.</source>
        <translation>PHP konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The test mail was not sent. %1 PHP said, at %2</source>
        <translation>Die Testmail wurde nicht gesendet. %1 PHP meldete, bei %2</translation>
    </message>
    <message>
        <source>The test mail was not sent, at %1</source>
        <translation>Die Testmail wurde nicht gesendet, bei %1</translation>
    </message>
    <message>
        <source>The test mail was not sent: PHP ended without an answer.</source>
        <translation>Die Testmail wurde nicht gesendet: PHP endete ohne Antwort.</translation>
    </message>
    <message>
        <source>Name: %1._domainkey.%2
Type: TXT
Value: v=DKIM1; k=rsa; p=%3</source>
        <translation>Name: %1._domainkey.%2
Typ: TXT
Wert: v=DKIM1; k=rsa; p=%3</translation>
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
    <message>
        <source>Send a test mail</source>
        <translation>Testmail senden</translation>
    </message>
    <message>
        <source>The password of %1 on the mail server (it is not kept):</source>
        <translation>Das Passwort von %1 auf dem Mailserver (es wird nicht aufbewahrt):</translation>
    </message>
    <message>
        <source>The folder needs no test: each web server counts in a folder of its own. Enter a Redis address to share the counts.</source>
        <translation>Der Ordner braucht keinen Test: Jeder Webserver zählt in einem eigenen Ordner. Geben Sie eine Redis-Adresse ein, um die Zählung zu teilen.</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Verbinde…</translation>
    </message>
    <message>
        <source>The store works: this computer reached %1, counted a test post and kept a test token.</source>
        <translation>Der Speicher funktioniert: Dieser Computer hat %1 erreicht, einen Test-Beitrag gezählt und ein Test-Token aufbewahrt.</translation>
    </message>
    <message>
        <source>The store could not be used from this computer: %1</source>
        <translation>Der Speicher konnte von diesem Computer aus nicht benutzt werden: %1</translation>
    </message>
    <message>
        <source>The store could not be tested: PHP ended without an answer.</source>
        <translation>Der Speicher konnte nicht getestet werden: PHP endete ohne Antwort.</translation>
    </message>
    <message>
        <source>Test the store</source>
        <translation>Speicher prüfen</translation>
    </message>
    <message>
        <source>The password of the store (it is not kept):</source>
        <translation>Das Passwort des Speichers (es wird nicht aufbewahrt):</translation>
    </message>
</context>
<context>
    <name>contactform::MailsWindow</name>
    <message>
        <source>Mails sent by the form</source>
        <translation>Vom Formular gesendete Mails</translation>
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
    <message>
        <source>&amp;Open the page</source>
        <translation>Seite ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Mails caught</source>
        <translation>Abgefangene Mails</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>To</source>
        <translation>An</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Text of the mail</source>
        <translation>Text der Mail</translation>
    </message>
</context>
<context>
    <name>contactform::MoreDeliveryDialog</name>
    <message>
        <source>More delivery settings</source>
        <translation>Weitere Einstellungen der Zustellung</translation>
    </message>
    <message>
        <source>Most emails from &amp;all visitors together in one hour (0: no limit):</source>
        <translation>Höchstens so viele Mails von &amp;allen Besuchern zusammen in einer Stunde (0: keine Grenze):</translation>
    </message>
    <message>
        <source>Beside the limit per visitor: once reached, the form refuses every visitor until the hour is over.</source>
        <translation>Neben der Grenze je Besucher: Ist sie erreicht, weist das Formular jeden Besucher ab, bis die Stunde um ist.</translation>
    </message>
    <message>
        <source>&amp;Trusted proxies, one address a line:</source>
        <translation>&amp;Vertrauenswürdige Proxys, eine Adresse je Zeile:</translation>
    </message>
    <message>
        <source>Only where the site runs behind a proxy of its own: the visitor&apos;s address (which the limits count) is then read from what these proxies forward. Empty: the address of the connection.</source>
        <translation>Nur wenn die Website hinter einem eigenen Proxy läuft: Die Adresse des Besuchers (die die Grenzen zählen) wird dann aus dem gelesen, was diese Proxys weiterreichen. Leer: die Adresse der Verbindung.</translation>
    </message>
    <message>
        <source>Trusted proxies: %1</source>
        <translation>Vertrauenswürdige Proxys: %1</translation>
    </message>
    <message>
        <source>Look up the visitor&apos;s &amp;host name for the mail&apos;s Host line</source>
        <translation>&amp;Hostnamen des Besuchers für die Host-Zeile der Mail nachschlagen</translation>
    </message>
    <message>
        <source>The lookup asks the web server&apos;s resolver at each post, and a slow resolver slows every post. Off, the line gives the visitor&apos;s address alone.</source>
        <translation>Das Nachschlagen fragt bei jedem Absenden den Resolver des Webservers, und ein langsamer Resolver verlangsamt jedes Absenden. Aus: Die Zeile nennt nur die Adresse des Besuchers.</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Mail server: the &amp;whole session within (seconds):</source>
        <translation>Mailserver: die &amp;ganze Sitzung innerhalb von (Sekunden):</translation>
    </message>
    <message>
        <source>Web servers give up on a page after about a minute; the default of 50 seconds answers the visitor before that.</source>
        <translation>Webserver geben eine Seite nach etwa einer Minute auf; die Vorgabe von 50 Sekunden antwortet dem Besucher vorher.</translation>
    </message>
    <message>
        <source> MB</source>
        <translation> MB</translation>
    </message>
    <message>
        <source>Kept copies may take at &amp;most (megabytes, all together):</source>
        <translation>Aufbewahrte Kopien dürfen höchstens belegen (&amp;Megabyte, zusammen):</translation>
    </message>
    <message>
        <source>Beyond it a mail is still sent, without a copy, and the reason goes to the error log.</source>
        <translation>Darüber hinaus wird die Mail trotzdem gesendet, ohne Kopie, und der Grund kommt ins Fehlerprotokoll.</translation>
    </message>
</context>
<context>
    <name>contactform::SpamGuardDialog</name>
    <message>
        <source>Spam guard</source>
        <translation>Spamschutz</translation>
    </message>
    <message>
        <source>&amp;Keep robots out: send only what a browser that waited sends</source>
        <translation>&amp;Roboter fernhalten: nur senden, was ein Browser nach einer Wartezeit sendet</translation>
    </message>
    <message>
        <source>The form&apos;s small script does a short proof of work in the visitor&apos;s browser. A visitor without it gets the message back to send again; nothing goes to any other company.</source>
        <translation>Das kleine Skript des Formulars erbringt im Browser des Besuchers einen kurzen Arbeitsnachweis. Ein Besucher ohne das Skript bekommt seine Nachricht zurück, um sie noch einmal zu senden; nichts geht an eine andere Firma.</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>&amp;Wait after the form is loaded:</source>
        <translation>&amp;Wartezeit nach dem Laden des Formulars:</translation>
    </message>
    <message>
        <source> bits</source>
        <translation> Bit</translation>
    </message>
    <message>
        <source>16 bits take about half a second; each bit more doubles the work.</source>
        <translation>16 Bit dauern etwa eine halbe Sekunde; jedes Bit mehr verdoppelt die Arbeit.</translation>
    </message>
    <message>
        <source>&amp;Proof of work:</source>
        <translation>&amp;Arbeitsnachweis:</translation>
    </message>
    <message>
        <source>https://www.example.com</source>
        <translation>https://www.example.com</translation>
    </message>
    <message>
        <source>&amp;Sites whose pages may post,
one a line (empty: the script&apos;s own):</source>
        <translation>We&amp;bsites, deren Seiten senden dürfen,
eine je Zeile (leer: die des Skripts):</translation>
    </message>
    <message>
        <source>&amp;Links a message may hold at most:</source>
        <translation>Höchstens so viele &amp;Links je Nachricht:</translation>
    </message>
    <message>
        <source>Links a message may hold at most</source>
        <translation>Höchstens so viele Links je Nachricht</translation>
    </message>
    <message>
        <source>Site %1 %2</source>
        <translation>Website %1 %2</translation>
    </message>
</context>
<context>
    <name>contactform::TForm1</name>
    <message>
        <source>Pelmora</source>
        <translation>Pelmora</translation>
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
    <message>
        <source>Better send from %1 itself or from another domain: filters take this one for a forgery.</source>
        <translation>Besser von %1 selbst oder einer anderen Domain senden: Filter halten diese für gefälscht.</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>&amp;Form setup</source>
        <translation>&amp;Formular einrichten</translation>
    </message>
    <message>
        <source>Form &amp;code</source>
        <translation>Formular&amp;code</translation>
    </message>
    <message>
        <source>Select &amp;all and copy</source>
        <translation>&amp;Alles auswählen und kopieren</translation>
    </message>
    <message>
        <source>&amp;Delivery</source>
        <translation>&amp;Zustellung</translation>
    </message>
    <message>
        <source>Save settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>The form is being tried with the settings it had when the trial started.

Start it again with the settings in the window now? The mails it has caught so far are dropped.</source>
        <translation>Das Formular wird mit den Einstellungen ausprobiert, die es beim Start des Versuchs hatte.

Mit den Einstellungen, die jetzt im Fenster stehen, neu starten? Die bisher abgefangenen Mails werden verworfen.</translation>
    </message>
    <message>
        <source>Mail goes out through PHP&apos;s mail().</source>
        <translation>Mail geht über mail() von PHP hinaus.</translation>
    </message>
    <message>
        <source>Mail goes out through %1.</source>
        <translation>Mail geht über %1 hinaus.</translation>
    </message>
    <message>
        <source>Copies are kept.</source>
        <translation>Kopien werden aufbewahrt.</translation>
    </message>
    <message>
        <source>Out of date: the settings changed after Build. Press Build again for the markup of these settings.</source>
        <translation>Veraltet: Die Einstellungen wurden nach dem Erstellen geändert. Drücken Sie erneut Erstellen für das Markup dieser Einstellungen.</translation>
    </message>
    <message>
        <source>The markup in the box was built before the settings changed. Press Build to build it for these settings, then copy it.</source>
        <translation>Das Markup im Feld wurde vor der Änderung der Einstellungen erstellt. Drücken Sie Erstellen, um es für diese Einstellungen zu erstellen, und kopieren Sie es dann.</translation>
    </message>
    <message>
        <source>Mail from a recipient&apos;s own domain whose Reply-To (the visitor) is of another domain looks forged to filters: rspamd&apos;s SPOOF_REPLYTO adds 6 points, enough to mark it as spam. Sent from the recipient&apos;s own address, or from a domain of its own, it scores below zero.</source>
        <translation>Eine Mail aus der Domain eines Empfängers, deren Reply-To (der Besucher) zu einer anderen Domain gehört, wirkt auf Filter gefälscht: SPOOF_REPLYTO von rspamd gibt 6 Punkte, genug für Spam. Von der eigenen Adresse des Empfängers oder aus einer eigenen Domain gesendet, liegt sie unter null.</translation>
    </message>
    <message>
        <source>The script signs it for %1 (DKIM).</source>
        <translation>Das Skript signiert sie für %1 (DKIM).</translation>
    </message>
    <message>
        <source>The limits count in a shared store.</source>
        <translation>Die Grenzen zählen in einem gemeinsamen Speicher.</translation>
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
    <message>
        <source>Addresses to choose from</source>
        <translation>Adressen zur Auswahl</translation>
    </message>
    <message>
        <source>&amp;Add email</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Delete email</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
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
    <name>sitekit::gui</name>
    <message>
        <source>To replace it, start the program with a JPEG picture as its one argument, or store one with exebrand.</source>
        <translation>Ersetzen Sie es, indem Sie das Programm mit einem JPEG-Bild als einzigem Argument starten oder eines mit exebrand speichern.</translation>
    </message>
    <message>
        <source>To replace it, store a JPEG picture with exebrand.</source>
        <translation>Ersetzen Sie es, indem Sie mit exebrand ein JPEG-Bild speichern.</translation>
    </message>
    <message>
        <source>The banner stored in this program cannot be shown, so the program runs without it. %1 %2</source>
        <translation>Das in diesem Programm gespeicherte Banner kann nicht angezeigt werden; das Programm läuft ohne es. %1 %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not stored as the banner: it is no JPEG picture the program can show. %2</source>
        <translation>„%1“ wurde nicht als Banner gespeichert: Es ist kein JPEG-Bild, das das Programm anzeigen kann. %2</translation>
    </message>
    <message>
        <source>This program is installed and is never changed. The banner was stored in your own copy of it, &quot;%1&quot;, which runs from now on when you start the program.</source>
        <translation>Dieses Programm ist installiert und wird nie verändert. Das Banner wurde in Ihrer eigenen Kopie „%1“ gespeichert, die von jetzt an läuft, wenn Sie das Programm starten.</translation>
    </message>
</context>
<context>
    <name>sitekit::gui::dialogs</name>
    <message>
        <source>“%1” already exists in “%2”.

Replace it?</source>
        <translation>„%1“ gibt es in „%2“ schon.

Ersetzen?</translation>
    </message>
    <message>
        <source>No browser could be started to show &quot;%1&quot;: that needs the program xdg-open. Install the package xdg-utils and a web browser, or set the environment variable BROWSER to your browser&apos;s program.</source>
        <translation>Es konnte kein Browser gestartet werden, um „%1“ zu zeigen: Dafür wird das Programm xdg-open gebraucht. Installieren Sie das Paket xdg-utils und einen Webbrowser, oder setzen Sie die Umgebungsvariable BROWSER auf das Programm Ihres Browsers.</translation>
    </message>
    <message>
        <source>No browser could be started to show &quot;%1&quot;: the program &quot;%2&quot; that the environment variable BROWSER names does not start. Set BROWSER to your browser&apos;s program, or unset it to use xdg-open (package xdg-utils).</source>
        <translation>Es konnte kein Browser gestartet werden, um „%1“ zu zeigen: Das Programm „%2“, das die Umgebungsvariable BROWSER nennt, startet nicht. Setzen Sie BROWSER auf das Programm Ihres Browsers, oder entfernen Sie die Variable, damit xdg-open (Paket xdg-utils) benutzt wird.</translation>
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
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <translation>Ziel-URL:</translation>
    </message>
    <message>
        <source>Seconds to wait:</source>
        <translation>Wartezeit (s):</translation>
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
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <translation>Lesezeichen:</translation>
    </message>
    <message>
        <source>Name of your site:</source>
        <translation>Name Ihrer Site:</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <translation>Breite</translation>
    </message>
    <message>
        <source>Logo Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>URL to image:</source>
        <translation>URL des Bildes:</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <translation>Ziel-URL:</translation>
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
        <translation>Schließt:</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Generate Code</source>
        <translation>&amp;Code erzeugen</translation>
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
        <translation>&gt;&gt; Frames verlassen</translation>
    </message>
    <message>
        <source>&gt;&gt; Bookmark Us!</source>
        <translation>&gt;&gt; Lesezeichen setzen!</translation>
    </message>
    <message>
        <source>&gt;&gt; Email This Page</source>
        <translation>&gt;&gt; Seite mailen</translation>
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
        <source>Generate Code and Preview give the version of the snippet written for today&apos;s browsers</source>
        <translation>„Code erzeugen“ und „Vorschau“ liefern die Fassung des Snippets für heutige Browser</translation>
    </message>
    <message>
        <source>For &amp;today&apos;s browsers</source>
        <translation>Für &amp;heutige Browser</translation>
    </message>
</context>
<context>
    <name>snippets::TForm4</name>
    <message>
        <source>Source Code</source>
        <translation>Quelltext</translation>
    </message>
    <message>
        <source>Html (*.html)</source>
        <translation>HTML (*.html)</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Text (*.txt)</translation>
    </message>
    <message>
        <source>Source code</source>
        <translation>Quelltext</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alle wählen</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Save to File</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>Schl&amp;ießen</translation>
    </message>
</context>
<context>
    <name>snippets::TodaysBrowsers</name>
    <message>
        <source>Browsers refuse it in a frame of another site, the case it is for; it only leaves frames of your own site.</source>
        <translation>Browser verweigern es im Frame einer fremden Website, dem Fall, für den es gedacht ist; es verlässt nur Frames Ihrer eigenen Website.</translation>
    </message>
    <message>
        <source>Keeps other sites from framing the page with the frame-ancestors header, and leaves frames of your own site.</source>
        <translation>Hält fremde Websites mit dem Header frame-ancestors davon ab, die Seite in Frames zu zeigen, und lässt Frames Ihrer eigenen Website zu.</translation>
    </message>
    <message>
        <source>No browser lets a page add a bookmark: every visitor gets the reminder with CTRL-D, Mac users too.</source>
        <translation>Kein Browser lässt eine Seite ein Lesezeichen anlegen: Jeder Besucher bekommt den Hinweis auf STRG-D, auch am Mac.</translation>
    </message>
    <message>
        <source>A reminder with the keys of the visitor&apos;s own system: Ctrl+D, Cmd+D on a Mac, the menu on a phone.</source>
        <translation>Ein Hinweis mit den Tasten des eigenen Systems des Besuchers: Strg+D, Cmd+D am Mac, das Menü am Telefon.</translation>
    </message>
    <message>
        <source>Works: replace the placeholder address with a real form-to-mail service.</source>
        <translation>Funktioniert: Ersetzen Sie die Platzhalteradresse durch einen echten Formular-zu-Mail-Dienst.</translation>
    </message>
    <message>
        <source>No browser lets a page set the home page: visitors get a link to drag onto a Home button most hide.</source>
        <translation>Kein Browser lässt eine Seite die Startseite setzen: Besucher bekommen einen Link zum Ziehen auf einen Startknopf, den die meisten ausblenden.</translation>
    </message>
    <message>
        <source>No browser allows a home-page link, so it gives the address and says where the visitor&apos;s browser sets it.</source>
        <translation>Kein Browser erlaubt einen Startseiten-Link; darum nennt es die Adresse und sagt, wo der Browser des Besuchers sie einstellt.</translation>
    </message>
    <message>
        <source>Broken: the script stops with a TypeError at its first move, and the logo stays out of sight.</source>
        <translation>Defekt: Das Skript bricht bei der ersten Bewegung mit einem TypeError ab, und das Logo bleibt unsichtbar.</translation>
    </message>
    <message>
        <source>CSS keeps the logo in the lower right corner at any window size and while the visitor scrolls.</source>
        <translation>CSS hält das Logo bei jeder Fenstergröße und beim Scrollen in der rechten unteren Ecke.</translation>
    </message>
    <message>
        <source>Opens an ordinary window, never a frameless one; closing it relies on unload, which browsers are removing.</source>
        <translation>Öffnet ein gewöhnliches Fenster, nie ein rahmenloses; das Schließen hängt an unload, das die Browser abschaffen.</translation>
    </message>
    <message>
        <source>Opens a pop-up of the size set from the visitor&apos;s click, and closes it on pagehide.</source>
        <translation>Öffnet ein Popup in der eingestellten Größe auf den Klick des Besuchers und schließt es bei pagehide.</translation>
    </message>
    <message>
        <source>Every browser today calls itself Netscape: all go to the second page, the Explorer page is never used.</source>
        <translation>Jeder heutige Browser nennt sich Netscape: Alle gehen zur zweiten Seite, die Explorer-Seite wird nie benutzt.</translation>
    </message>
    <message>
        <source>Tells Internet Explorer by document.documentMode; every other browser goes to the second page.</source>
        <translation>Erkennt den Internet Explorer an document.documentMode; jeder andere Browser geht zur zweiten Seite.</translation>
    </message>
    <message>
        <source>Works: sends the visitor to the page of the browser&apos;s language.</source>
        <translation>Funktioniert: schickt den Besucher zur Seite in der Sprache seines Browsers.</translation>
    </message>
    <message>
        <source>Works: replace the placeholder address with the search service&apos;s own.</source>
        <translation>Funktioniert: Ersetzen Sie die Platzhalteradresse durch die des Suchdienstes.</translation>
    </message>
    <message>
        <source>Blocked: browsers stop a window that a timer opens without the visitor&apos;s click.</source>
        <translation>Blockiert: Browser halten ein Fenster auf, das ein Zeitgeber ohne Klick des Besuchers öffnet.</translation>
    </message>
    <message>
        <source>After the delay it shows the page in a dialog on yours, with a button to open it in a window.</source>
        <translation>Nach der Wartezeit zeigt es die Seite in einem Dialog auf Ihrer Seite, mit einem Knopf, um sie in einem Fenster zu öffnen.</translation>
    </message>
</context>
</TS>
