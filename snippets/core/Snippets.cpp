// SPDX-License-Identifier: MIT
// The ten snippet generators and the versions for today's browsers. Each
// template is the snippet exactly as the user gets it, one source line per
// output line; ⟦Name⟧ marks where a value goes. Values are inserted as typed: the snippets are sample code that the
// user reads and edits, so nothing is trimmed or escaped.

#include "Snippets.h"

#include "text/TextTemplate.h"

#include <string_view>

namespace snippets {

using sitekit::text::expandTemplate;

namespace {

// Break Frames (15 lines).
constexpr std::string_view BreakFramesTemplate = R"~(
<!-- ONE STEP TO INSTALL BREAK FRAMES:

   1.  Paste the coding into the BODY of your HTML document  -->

<!-- STEP ONE: Copy this code into the BODY of your HTML document  -->

<BODY>

<CENTER>
<SCRIPT LANGUAGE="JavaScript">
<!-- Begin
if (window != top) top.location.href = location.href;
// End -->
</SCRIPT>
</CENTER>
)~";

// Browser-Specific Entry (21 lines).
constexpr std::string_view BrowserEntryTemplate = R"~(
<!-- ONE STEP TO INSTALL BROWSER-SPECIFIC ENTRY:

   1.  Paste the coding into the BODY of your HTML document  -->

<!-- STEP ONE: Copy this code into the BODY of your HTML document  -->

<BODY>

<CENTER>
<SCRIPT LANGUAGE="JavaScript">
<!-- Begin
var name = navigator.appName
 if (name == "Microsoft Internet Explorer")
url=("⟦ExplorerUrl⟧");
else
url=("⟦NetscapeUrl⟧")
window.location=url

// End -->
</SCRIPT>
</CENTER>
)~";

// Language (31 lines).
constexpr std::string_view LanguageRedirectTemplate = R"~(
<!-- ONE STEP TO INSTALL LANGUAGE:

  1.  Copy the coding into the HEAD of your HTML document and modify to suit  -->

<!-- STEP ONE: Paste this code into the HEAD of your HTML document  -->

<HEAD>

<SCRIPT LANGUAGE="JavaScript1.2">
<!-- Begin
if (navigator.appName == 'Netscape')
var language = navigator.language;
else
var language = navigator.browserLanguage;

<!-- Modify the .html pages, can be either file.html or, ⟦OtherSite⟧ -->

if (language.indexOf('en') > -1) document.location.href = 'English.html';
else if (language.indexOf('nl') > -1) document.location.href = 'dutch.html';
else if (language.indexOf('fr') > -1) document.location.href = 'french.html';
else if (language.indexOf('de') > -1) document.location.href = 'german.html';
else if (language.indexOf('ja') > -1) document.location.href = 'japanese.html';
else if (language.indexOf('it') > -1) document.location.href = 'italian.html';
else if (language.indexOf('pt') > -1) document.location.href = 'portuguese.html';
else if (language.indexOf('es') > -1) document.location.href = 'Spanish.html';
else if (language.indexOf('sv') > -1) document.location.href = 'swedish.html';
else if (language.indexOf('zh') > -1) document.location.href = 'chinese.html';
else
document.location.href = 'English.html';
// End -->
</script>
)~";

// Popup Page (24 lines).
constexpr std::string_view PopupPageTemplate = R"~(
<!-- TWO STEPS TO INSTALL POPUP PAGE:

  1.  Copy the coding into the HEAD of your HTML document
  2.  Add the onLoad event handler into the BODY tag  -->

<!-- STEP ONE: Paste this code into the HEAD of your HTML document  -->

<HEAD>

<SCRIPT LANGUAGE="JavaScript">
<!-- Begin
function popupPage() {
var page = "⟦PageUrl⟧";
windowprops = "height=⟦Height⟧,width=⟦Width⟧,location=no,"
+ "scrollbars=no,menubars=no,toolbars=no,resizable=yes";

window.open(page, "Popup", windowprops);
}
//  End -->
</script>

<!-- STEP TWO: Insert the onLoad event handler into your BODY tag  -->

<BODY onLoad="setTimeout('popupPage()', ⟦DelaySeconds⟧000);">
)~";

// Frameless Popup (70 lines).
constexpr std::string_view FramelessPopupTemplate = R"~(
<!-- THREE STEPS TO INSTALL FRAMELESS POPUP:

  1.  Copy the coding into the HEAD of your HTML document
  2.  Add the onLoad event handler into the BODY tag of your Popup HTML document
  3.  Put the last coding into the BODY of your HTML document  -->

<!-- STEP ONE: Paste this code into the HEAD of your HTML document  -->

<HEAD>

<SCRIPT LANGUAGE="JavaScript">

<!-- Begin
var windowW=⟦Width⟧ // wide
var windowH=⟦Height⟧ // high
var windowX = 260 // from left
var windowY = 100 // from top
var urlPop = "⟦Url⟧"
var title =  "Window"
// set this to true if the popup should close
// upon leaving the launching page; else, false
var autoclose = ⟦AutoClose⟧
// do not edit below this line
s = "width="+windowW+",height="+windowH;
var beIE = document.all?true:false
function openFrameless() {
if (beIE) {
NFW = window.open("","popFrameless","fullscreen,"+s);
NFW.blur();
window.focus();
NFW.resizeTo(windowW,windowH);
NFW.moveTo(windowX,windowY);
var frameString=""+
"<html>"+
"<head>"+
"<title>"+title+"</title>"+
"</head>"+
"<frameset rows='*,0' framespacing=0 border=0 frameborder=0>"+
"<frame name='top' src='"+urlPop+"' scrolling=auto>"+
"<frame name='bottom' src='about:blank' scrolling='no'>"+
"</frameset>"+
"</html>";
NFW.document.open();
NFW.document.write(frameString);
NFW.document.close();
}
else {
NFW = window.open(urlPop,"popFrameless","scrollbars,"+s);
NFW.blur();
window.focus();
NFW.resizeTo(windowW,windowH);
NFW.moveTo(windowX,windowY);
}
NFW.focus();
if (autoclose) {
window.onunload = function(){NFW.close();}
   }
}
//  End -->
</script>

</HEAD>

<!-- STEP TWO: Insert the onLoad event handler into your BODY tag of your Popup HTML document  -->

<BODY onLoad="top.window.focus()">

<!-- STEP THREE: Copy this code into the BODY of your HTML document  -->

<a href="javascript:openFrameless()">Click Here</a>
)~";

// Bookmark Us (29 lines).
constexpr std::string_view BookmarkUsTemplate = R"~(
<!-- ONE STEP TO INSTALL BOOKMARK US:

  1.  Copy the coding into the BODY of your HTML document  -->

<!-- STEP ONE: Paste this code into the BODY of your HTML document  -->

<SCRIPT LANGUAGE="JavaScript">
<!-- Begin
if ((navigator.appName == "Microsoft Internet Explorer") && (parseInt(navigator.appVersion) >= 4)) {

var url="⟦Url⟧";
var title="⟦SiteName⟧";

document.write('<A HREF="javascript:window.ext');
document.write('ernal.AddFavorite(url,title);" ');
document.write('onMouseOver=" window.status=');
document.write("'Add our site to your favorites!'; return true ");
document.write('"onMouseOut=" window.status=');
document.write("' '; return true ");
document.write('">Add our site to your favorites!</a>');
}
else {
var msg = "Don't forget to bookmark us!";
if(navigator.appName == "Netscape") msg += "  (CTRL-D)";
document.write(msg);
}

// End -->
</script>
)~";

// Email This Page (40 lines).
constexpr std::string_view EmailThisPageTemplate = R"~(
<!-- TWO STEPS TO INSTALL EMAIL THIS PAGE:

  1.  Copy the coding into the HEAD of your HTML document
  2.  Add the last code into the BODY of your HTML document  -->

<!-- STEP ONE: Paste this code into the HEAD of your HTML document  -->

<HEAD>

<SCRIPT LANGUAGE="JavaScript">

<!-- Begin
function initMail(form) {
text = "Check out this page:  " + window.location;
form.message.value = "Hi " + form.sendto.value + " (" + form.to.value + "):\n\n"
 + text + "\n\nYour Friend,\n" + form.sendername.value + "(" + form.senderemail.value + ")";
return (form.to.value != "");
}
//  End -->
</script>
</HEAD>

<!-- STEP TWO: Copy this code into the BODY of your HTML document  -->

<BODY>

<center>
<form name=emailform method=post action="⟦MailService⟧/mail.pl" target="_new" onSubmit="return initMail(this);">
<input type=hidden name=subject value="** Check Out This Site! **">
<input type=hidden name=message value="">
<table>
<tr><td colspan=2 align=center>Tell a friend about this page!</td></tr>
<tr><td>Their Name:</td><td><input type=text name=sendto></td></tr>
<tr><td>Their Email:</td><td><input type=text name=to></td></tr>
<tr><td>Your Name:</td><td><input type=text name=sendername></td></tr>
<tr><td>Your Email:</td><td><input type=text name=senderemail></td></tr>
<tr><td colspan=2 align=center><input type=submit value="Ok!"></td></tr>
</table>
</form>
</center>
)~";

// Set Homepage (36 lines).
constexpr std::string_view SetHomepageTemplate = R"~(
<!-- ONE STEP TO INSTALL SET HOMEPAGE LINK:

  1.  Copy the coding into the BODY of your HTML document  -->

<!-- STEP ONE: Paste this code into the BODY of your HTML document  -->

<BODY>

<SCRIPT LANGUAGE="JavaScript">
<!-- Begin
// If it's Internet Explorer, use automatic link
// Be sure to change the "⟦Url⟧\"
// to the URL you want them to bookmark.
if (document.all){
document.write('<A HREF="javascript:history.go(0);" onClick="this.style.behavior=\'url(#default#homepage)\';this.setHomePage(\'⟦Url⟧\');">');
document.write('<font size="5" color=6699FF face=arial><B>Click Here to Make My Web Page Your Homepage</B></font></a>');
}

// If it's Netscape 6, tell user to drag link onto Home button
// Be sure to change the "⟦Url⟧\"
// to the URL you want them to bookmark.
else if (document.getElementById){
  document.write('<a href="⟦Url⟧">Drag this link onto your Home button to make this your Home Page.</a>');
}

// If it's Netscape 4 or lower, give instructions to set Home Page
else if (document.layers){
  document.write('<b>Make this site your home page:</b><br>- Go to <b>Preferences</b> in the <B>Edit</B> Menu.<br>- Choose <b>Navigator</b> from the list on the left.<br>- Click on the <b>"Use Current Page"</b> button.');
}

// If it's any other browser, for which I don't know the specifications of home paging, display instructions
else {
  document.write('<b>Make this site your home page:</b><br>- Go to <b>Preferences</b> in the <B>Edit</B> Menu.<br>- Choose <b>Navigator</b> from the list on the left.<br>- Click on the <b>"Use Current Page"</b> button.');
}
//  End -->
</script>
)~";

// Logo Branding (65 lines).
constexpr std::string_view LogoBrandingTemplate = R"~(
<!-- THREE STEPS TO INSTALL LOGO BRANDING:

   1.  Insert the first code into the HEAD of your HTML document
   2.  Add the onLoad event handler to the BODY tag
   3.  the last code into the BODY of your HTML document  -->

<!-- STEP ONE: Put this code into the HEAD of your HTML document  -->

<HEAD>

<SCRIPT LANGUAGE="JavaScript">
<!-- Begin
function setVariables() {
imgwidth=⟦Width⟧;  // logo width, in pixels
imgheight=⟦Height⟧;  // logo height, in pixels
if (navigator.appName == "Netscape") {
horz=".left";
vert=".top";
docStyle="document.";
styleDoc="";
innerW="window.innerWidth";
innerH="window.innerHeight";
offsetX="window.pageXOffset";
offsetY="window.pageYOffset";
}
else {
horz=".pixelLeft";
vert=".pixelTop";
docStyle="";
styleDoc=".style";
innerW="document.body.clientWidth";
innerH="document.body.clientHeight";
offsetX="document.body.scrollLeft";
offsetY="document.body.scrollTop";
   }
}
function checkLocation() {
objectXY="branding";
var availableX=eval(innerW);
var availableY=eval(innerH);
var currentX=eval(offsetX);
var currentY=eval(offsetY);
x=availableX-(imgwidth+30)+currentX;
y=availableY-(imgheight+20)+currentY;
evalMove();
setTimeout("checkLocation()",10);
}
function evalMove() {
eval(docStyle + objectXY + styleDoc + horz + "=" + x);
eval(docStyle + objectXY + styleDoc + vert + "=" + y);
}
// End -->
</SCRIPT>

<!-- STEP TWO: Add this onLoad event handler to the BODY tag    -->

<BODY onload="setVariables(); checkLocation();">

<!-- STEP THREE: Put this code into the BODY of your HTML document  -->

<div id="branding" style="position:absolute; visibility:show; left:235px; top:-50px; z-index:2">
<table width=10 bgcolor=#ffffff><td>
<a href="⟦LinkUrl⟧" onmouseover="window.status='⟦StatusText⟧';return true" onmouseout="window.status='';return true"><center><img src="⟦ImageUrl⟧" width="⟦Width⟧" height="⟦Height⟧" border="0"></center></a></font></td>
</table>
</div>
)~";

// Skelby metasearch (9 lines).
constexpr std::string_view MetasearchTemplate = R"~(
<!-- ONE STEP TO INSTALL SKELBY METASEARCH:

  1.  Copy the coding into the BODY of your HTML document  -->

<!-- STEP ONE: Paste this code into the BODY of your HTML document  -->

<BODY>

<script src="⟦MetasearchService⟧/includes/search.js" type="text/javascript" language="JavaScript"></script>
)~";

// The versions for today's browsers: each does the nearest job today's
// browsers allow, in plain standard HTML, CSS and script, commented for the
// user who pastes it.

// Break Frames for today's browsers (45 lines).
constexpr std::string_view BreakFramesTodayTemplate = R"~(
<!-- TWO STEPS TO INSTALL BREAK FRAMES (FOR TODAY'S BROWSERS):

   1.  Have your web server send one more header line with your pages
   2.  Paste the coding into the BODY of your HTML document  -->

<!-- STEP ONE: Have your web server send this header line with your pages:

       Content-Security-Policy: frame-ancestors 'self'

     Today's browsers no longer let a page inside another site's frame move
     the whole window, unless the visitor clicks. What keeps your pages out
     of other sites' frames is this header: with it, the browser refuses to
     show the page in a frame of any other site. ('self' still lets your own
     site frame it; the script of step two takes it out of such a frame.)

     Apache, in .htaccess or the site's configuration:
       Header always set Content-Security-Policy "frame-ancestors 'self'"
     nginx, in the server block:
       add_header Content-Security-Policy "frame-ancestors 'self'" always;  -->

<!-- STEP TWO: Copy this code into the BODY of your HTML document  -->

<BODY>

<p id="break-frames" hidden><a href="" target="_top">Open this page in a window of its own</a></p>
<script>
// Only a page of the same site (scheme, host and port) may read the top
// window's address; for any other the browser throws, which tells them apart.
if (window.top !== window.self) {
  var framedByOwnSite;
  try {
    framedByOwnSite = window.top.location.href !== undefined;
  } catch (otherSite) {
    framedByOwnSite = false;
  }
  if (framedByOwnSite) {
    window.top.location.replace(window.location.href);
  } else {
    // Without the header of step one: a link the visitor can click to leave.
    var breakFrames = document.getElementById("break-frames");
    breakFrames.firstChild.href = window.location.href;
    breakFrames.hidden = false;
  }
}
</script>
)~";

// Browser-Specific Entry for today's browsers (21 lines).
constexpr std::string_view BrowserEntryTodayTemplate = R"~(
<!-- ONE STEP TO INSTALL BROWSER-SPECIFIC ENTRY (FOR TODAY'S BROWSERS):

   1.  Paste the coding into the BODY of your HTML document  -->

<!-- Every browser of today, Internet Explorer 11 included, calls itself
     "Netscape", so the old test of navigator.appName sent every visitor to
     the second page. Internet Explorer 8 to 11 is the only browser that has
     document.documentMode. To serve browsers that lack something your site
     needs, test for that feature the same way.  -->

<!-- STEP ONE: Copy this code into the BODY of your HTML document  -->

<BODY>

<script>
// replace() leaves this page out of the history, so Back does not bring the
// visitor here only to be sent on again.
if (document.documentMode) window.location.replace("⟦ExplorerUrl⟧");
else window.location.replace("⟦NetscapeUrl⟧");
</script>
<noscript><a href="⟦NetscapeUrl⟧">Enter the site</a></noscript>
)~";

// Popup Page for today's browsers (53 lines).
constexpr std::string_view PopupPageTodayTemplate = R"~(
<!-- TWO STEPS TO INSTALL POPUP PAGE (FOR TODAY'S BROWSERS):

  1.  Copy the coding into the HEAD of your HTML document
  2.  Put the last coding at the end of the BODY of your HTML document  -->

<!-- Browsers block a window that a page opens by itself, on a timer or on
     load: they open one only from the visitor's click. So after the delay
     this shows the page in a dialog inside yours, with a button that opens
     it in a window of its own (allowed, since the visitor clicks it) and one
     that closes the dialog. The page must allow being shown in a frame of
     your site, as pages do unless their server forbids it.  -->

<!-- STEP ONE: Paste this code into the HEAD of your HTML document  -->

<HEAD>

<style>
#popup-page { padding: 0; }
#popup-page iframe { display: block; border: 0; }
#popup-page form { margin: 0; padding: 4px; text-align: right; }
</style>
<script>
var popupPageUrl = "⟦PageUrl⟧";
var popupPageDelay = ⟦DelaySeconds⟧; // seconds, decimals allowed (2.5)
var popupPageWidth = ⟦Width⟧;
var popupPageHeight = ⟦Height⟧;

function showPopupPage() {
  var dialog = document.getElementById("popup-page");
  var frame = dialog.querySelector("iframe");
  frame.width = popupPageWidth;
  frame.height = popupPageHeight;
  frame.src = popupPageUrl;
  dialog.showModal();
}

function openPopupPageWindow() {
  var features = "popup,width=" + popupPageWidth + ",height=" + popupPageHeight;
  if (window.open(popupPageUrl, "Popup", features))
    document.getElementById("popup-page").close();
}

window.addEventListener("load", function () {
  setTimeout(showPopupPage, popupPageDelay * 1000);
});
</script>

<!-- STEP TWO: Put this code at the end of the BODY of your HTML document  -->

<dialog id="popup-page">
<iframe title="Popup page"></iframe>
<form method="dialog"><button type="button" onclick="openPopupPageWindow()">Open in a new window</button> <button>Close</button></form>
</dialog>
)~";

// Frameless Popup for today's browsers (45 lines).
constexpr std::string_view FramelessPopupTodayTemplate = R"~(
<!-- TWO STEPS TO INSTALL FRAMELESS POPUP (FOR TODAY'S BROWSERS):

  1.  Copy the coding into the HEAD of your HTML document
  2.  Put the last coding into the BODY of your HTML document  -->

<!-- No browser of today opens a window without its frame and address bar.
     This opens an ordinary pop-up window of the size set, from the
     visitor's click (browsers block pop-ups opened any other way), and can
     close it when the visitor leaves the page. Should a browser block it
     all the same, the link opens the address in a new tab instead.  -->

<!-- STEP ONE: Paste this code into the HEAD of your HTML document  -->

<HEAD>

<script>
var windowW = ⟦Width⟧; // wide
var windowH = ⟦Height⟧; // high
var windowX = 260; // from left
var windowY = 100; // from top
var urlPop = "⟦Url⟧";
// set this to true if the popup should close
// upon leaving the launching page; else, false
var autoclose = ⟦AutoClose⟧;
var popFrameless = null;

function openFrameless(event) {
  var features = "popup,width=" + windowW + ",height=" + windowH + ",left=" + windowX + ",top=" + windowY;
  popFrameless = window.open(urlPop, "popFrameless", features);
  if (popFrameless) {
    event.preventDefault();
    popFrameless.focus();
  }
}

// "pagehide" comes whenever the visitor leaves the page; "unload", which
// the old snippet used, is being removed from browsers.
window.addEventListener("pagehide", function () {
  if (autoclose && popFrameless) popFrameless.close();
});
</script>

<!-- STEP TWO: Copy this code into the BODY of your HTML document  -->

<a href="⟦Url⟧" target="_blank" onclick="openFrameless(event)">Click Here</a>
)~";

// Bookmark Us for today's browsers (30 lines).
constexpr std::string_view BookmarkUsTodayTemplate = R"~(
<!-- ONE STEP TO INSTALL BOOKMARK US (FOR TODAY'S BROWSERS):

  1.  Copy the coding into the BODY of your HTML document  -->

<!-- No browser of today lets a page add itself to the bookmarks; the
     visitor presses the keys. This names the right ones for the visitor's
     system: Cmd+D on a Mac, Ctrl+D on Windows and Linux, and on a phone or
     tablet the browser's menu. The keys bookmark the page the visitor is
     on; the link, to the address you set, can also be dragged onto the
     bookmarks bar.  -->

<!-- STEP ONE: Paste this code into the BODY of your HTML document  -->

<p id="bookmark-us">Don't forget to bookmark <a href="⟦Url⟧">⟦SiteName⟧</a>!</p>
<script>
(function () {
  var data = navigator.userAgentData; // only Chromium-based browsers, only on https
  var platform = data ? data.platform : navigator.platform;
  var iPad = /Mac/.test(platform) && navigator.maxTouchPoints > 1; // iPads call themselves Macs
  var mobile = data ? data.mobile : /Android|iPhone|iPad|iPod/.test(navigator.userAgent) || iPad;
  var how;
  if (mobile)
    how = " Use your browser's menu: Add bookmark, or Share and then Add Bookmark.";
  else if (/Mac/.test(platform))
    how = " Press Cmd+D (\u2318D).";
  else
    how = " Press Ctrl+D.";
  document.getElementById("bookmark-us").appendChild(document.createTextNode(how));
})();
</script>
)~";

// Set Homepage for today's browsers (32 lines).
constexpr std::string_view SetHomepageTodayTemplate = R"~(
<!-- ONE STEP TO INSTALL SET HOMEPAGE LINK (FOR TODAY'S BROWSERS):

  1.  Copy the coding into the BODY of your HTML document  -->

<!-- No browser of today lets a page make itself the visitor's home page,
     and no script can: the one-click link worked in Internet Explorer only,
     and the Home button a link could be dragged onto is hidden in most
     browsers now. The nearest honest thing is to give visitors the address
     and tell them where their own browser keeps the setting.
     Be sure to change "⟦Url⟧" to the page you want as their home page.  -->

<!-- STEP ONE: Paste this code into the BODY of your HTML document  -->

<BODY>

<p id="set-homepage"><b>Make this site your home page:</b> copy the address
<a href="⟦Url⟧">⟦Url⟧</a> and add it in your browser's settings,
<span id="set-homepage-where">where the start-up or home page is set.</span></p>
<script>
(function () {
  var where = document.getElementById("set-homepage-where");
  var agent = navigator.userAgent;
  if (/Firefox\//.test(agent))
    where.textContent = "in Firefox under Settings, Home, Homepage and new windows, Custom URLs.";
  else if (/Edg\//.test(agent))
    where.textContent = "in Edge under Settings, Start, home, and new tabs, When Edge starts, Open these pages.";
  else if (/Chrome\//.test(agent))
    where.textContent = "in Chrome under Settings, On start-up, Open a specific page or set of pages.";
  else if (/Safari\//.test(agent))
    where.textContent = "in Safari under Settings, General, Homepage.";
})();
</script>
)~";

// Logo Branding for today's browsers (25 lines).
constexpr std::string_view LogoBrandingTodayTemplate = R"~(
<!-- TWO STEPS TO INSTALL LOGO BRANDING (FOR TODAY'S BROWSERS):

   1.  Insert the first code into the HEAD of your HTML document
   2.  Put the last code into the BODY of your HTML document  -->

<!-- CSS keeps the logo in the lower right corner of the window, 30 pixels
     from the right edge and 20 from the bottom, whatever the window's size
     and while the visitor scrolls; no script is needed. Browsers no longer
     show a text in the status bar on request, so the text is the logo's
     tooltip and, for visitors who cannot see the picture, its description.  -->

<!-- STEP ONE: Put this code into the HEAD of your HTML document  -->

<HEAD>

<style>
#branding { position: fixed; right: 30px; bottom: 20px; z-index: 2; background: #ffffff; padding: 2px; line-height: 0; }
#branding img { border: 0; }
</style>

<!-- STEP TWO: Put this code into the BODY of your HTML document  -->

<div id="branding">
<a href="⟦LinkUrl⟧" title="⟦StatusText⟧"><img src="⟦ImageUrl⟧" width="⟦Width⟧" height="⟦Height⟧" alt="⟦StatusText⟧"></a>
</div>
)~";

// A kind's settings fill the same marks in its original and in its version
// for today.
LineList expand(std::string_view text, const BookmarkSettings& settings)
{
    return expandTemplate(text, {{"Url", settings.Url}, {"SiteName", settings.SiteName}});
}

LineList expand(std::string_view text, const HomepageSettings& settings)
{
    return expandTemplate(text, {{"Url", settings.Url}});
}

LineList expand(std::string_view text, const LogoBrandingSettings& settings)
{
    const std::string width = std::to_string(settings.Width);
    const std::string height = std::to_string(settings.Height);
    return expandTemplate(text,
                          {{"Width", width},
                           {"Height", height},
                           {"LinkUrl", settings.LinkUrl},
                           {"StatusText", settings.StatusText},
                           {"ImageUrl", settings.ImageUrl}});
}

LineList expand(std::string_view text, const FramelessPopupSettings& settings)
{
    return expandTemplate(text,
                          {{"Width", settings.Width},
                           {"Height", settings.Height},
                           {"Url", settings.Url},
                           {"AutoClose", settings.AutoClose}});
}

LineList expand(std::string_view text, const BrowserEntrySettings& settings)
{
    return expandTemplate(text, {{"ExplorerUrl", settings.ExplorerUrl}, {"NetscapeUrl", settings.NetscapeUrl}});
}

LineList expand(std::string_view text, const PopupPageSettings& settings)
{
    return expandTemplate(text,
                          {{"PageUrl", settings.PageUrl},
                           {"DelaySeconds", settings.DelaySeconds},
                           {"Width", settings.Width},
                           {"Height", settings.Height}});
}

} // namespace

LineList BuildBreakFrames()
{
    return expandTemplate(BreakFramesTemplate);
}

LineList BuildBrowserEntry(const BrowserEntrySettings& settings)
{
    return expand(BrowserEntryTemplate, settings);
}

LineList BuildLanguageRedirect()
{
    return expandTemplate(LanguageRedirectTemplate, {{"OtherSite", LanguageOtherSiteExample}});
}

LineList BuildPopupPage(const PopupPageSettings& settings)
{
    return expand(PopupPageTemplate, settings);
}

LineList BuildFramelessPopup(const FramelessPopupSettings& settings)
{
    return expand(FramelessPopupTemplate, settings);
}

LineList BuildBookmarkUs(const BookmarkSettings& settings)
{
    return expand(BookmarkUsTemplate, settings);
}

LineList BuildEmailThisPage()
{
    return expandTemplate(EmailThisPageTemplate, {{"MailService", MailServiceAddress}});
}

LineList BuildSetHomepage(const HomepageSettings& settings)
{
    return expand(SetHomepageTemplate, settings);
}

LineList BuildLogoBranding(const LogoBrandingSettings& settings)
{
    return expand(LogoBrandingTemplate, settings);
}

LineList BuildBreakFramesToday()
{
    return expandTemplate(BreakFramesTodayTemplate);
}

LineList BuildBookmarkUsToday(const BookmarkSettings& settings)
{
    return expand(BookmarkUsTodayTemplate, settings);
}

LineList BuildSetHomepageToday(const HomepageSettings& settings)
{
    return expand(SetHomepageTodayTemplate, settings);
}

LineList BuildLogoBrandingToday(const LogoBrandingSettings& settings)
{
    return expand(LogoBrandingTodayTemplate, settings);
}

LineList BuildFramelessPopupToday(const FramelessPopupSettings& settings)
{
    return expand(FramelessPopupTodayTemplate, settings);
}

LineList BuildBrowserEntryToday(const BrowserEntrySettings& settings)
{
    return expand(BrowserEntryTodayTemplate, settings);
}

LineList BuildPopupPageToday(const PopupPageSettings& settings)
{
    return expand(PopupPageTodayTemplate, settings);
}

LineList BuildMetasearch()
{
    return expandTemplate(MetasearchTemplate, {{"MetasearchService", MetasearchServiceAddress}});
}

int32_t ReadWholeNumber(const std::string& text)
{
    // Blanks around the number are tolerated (a pasted value often carries
    // one); a sign is allowed once, directly before the digits.
    constexpr std::string_view blanks = " \t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return 0;
    const size_t last = text.find_last_not_of(blanks);
    std::string_view number(text.data() + first, last - first + 1);

    bool negative = false;
    if (number.front() == '-' || number.front() == '+') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    if (number.empty())
        return 0;

    int64_t magnitude = 0;
    for (const char c : number) {
        if (c < '0' || c > '9')
            return 0;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t{INT32_MAX} + 1)
            return 0;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

} // namespace snippets
