// The ten snippet generators. Each template is the snippet exactly as the
// user gets it, one source line per output line; ⟦Name⟧ marks where a value
// goes. Values are inserted as typed: the snippets are sample code that the
// user reads and edits, so nothing is trimmed or escaped.

#include "Snippets.h"

#include "platform/TextTemplate.h"

#include <string_view>

namespace snippets {

using platform::expandTemplate;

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

} // namespace

LineList BuildBreakFrames()
{
    return expandTemplate(BreakFramesTemplate);
}

LineList BuildBrowserEntry(const BrowserEntrySettings& settings)
{
    return expandTemplate(BrowserEntryTemplate,
                          {{"ExplorerUrl", settings.ExplorerUrl}, {"NetscapeUrl", settings.NetscapeUrl}});
}

LineList BuildLanguageRedirect()
{
    return expandTemplate(LanguageRedirectTemplate, {{"OtherSite", LanguageOtherSiteExample}});
}

LineList BuildPopupPage(const PopupPageSettings& settings)
{
    return expandTemplate(PopupPageTemplate,
                          {{"PageUrl", settings.PageUrl},
                           {"Height", settings.Height},
                           {"Width", settings.Width},
                           {"DelaySeconds", settings.DelaySeconds}});
}

LineList BuildFramelessPopup(const FramelessPopupSettings& settings)
{
    return expandTemplate(FramelessPopupTemplate,
                          {{"Width", settings.Width},
                           {"Height", settings.Height},
                           {"Url", settings.Url},
                           {"AutoClose", settings.AutoClose}});
}

LineList BuildBookmarkUs(const BookmarkSettings& settings)
{
    return expandTemplate(BookmarkUsTemplate, {{"Url", settings.Url}, {"SiteName", settings.SiteName}});
}

LineList BuildEmailThisPage()
{
    return expandTemplate(EmailThisPageTemplate, {{"MailService", MailServiceAddress}});
}

LineList BuildSetHomepage(const HomepageSettings& settings)
{
    return expandTemplate(SetHomepageTemplate, {{"Url", settings.Url}});
}

LineList BuildLogoBranding(const LogoBrandingSettings& settings)
{
    const std::string width = std::to_string(settings.Width);
    const std::string height = std::to_string(settings.Height);
    return expandTemplate(LogoBrandingTemplate,
                          {{"Width", width},
                           {"Height", height},
                           {"LinkUrl", settings.LinkUrl},
                           {"StatusText", settings.StatusText},
                           {"ImageUrl", settings.ImageUrl}});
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
