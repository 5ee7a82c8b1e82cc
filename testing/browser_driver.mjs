/**
 * The tests' browser driver: real headless Chromium (DevTools protocol) or
 * Firefox ESR (WebDriver BiDi), both Debian's own builds, driven through
 * puppeteer-core (pinned in the repository's package.json and lock file,
 * installed by scripts/install-deps.sh with `npm ci`; it never downloads a
 * browser of its own).
 *
 * ENGINE. A test asks for an engine with --engine chromium|firefox; without
 * it the driver takes the environment variable SITEKIT_BROWSER, and without
 * that Chromium. CTest registers each browser test once per engine with
 * SITEKIT_BROWSER set and the labels "browser;chromium" or "browser;firefox"
 * (add_project_test / add_python_test with BROWSERS, cmake/ProjectTesting.cmake).
 * The C++ harness (webtest::RunInBrowser) and the Python client
 * (testing/browser.py) pass the variable on.
 *
 * Every browser starts with a new empty profile, headless, and loads pages
 * from 127.0.0.1 only: with --site-port PORT and --map-host NAME (repeated),
 * the named placeholder hosts reach the local server on that port, and no
 * other host name reaches anything. The page the driver opened last has
 * the focus, as a visitor's page has it: its focused element matches
 * :focus and shows its focus mark.
 *
 * Other options: --lang en-US (the browser's language), --allow-popups (turns
 * the pop-up blocker off; it is on by default, as in a visitor's browser).
 *
 * ONE RUN. `node browser_driver.mjs --url URL < steps.json` loads URL in one
 * page, runs the steps (a JSON list) in order and prints one JSON object:
 *   {"ok", "error", "url", "html", "values", "errors", "console", "pages"}
 * "values" holds the results of the steps that give one (eval, wait_for,
 * pages, wait_popup, errors, console); "errors" every uncaught script error
 * of every page ("message" texts); "console" every console message
 * ({"type", "text"}); "pages" the open pages at the end. The first failing
 * step ends the run with ok false and its message in "error".
 *
 * SESSION. `node browser_driver.mjs --session` keeps one browser for many
 * requests: each line read is one JSON request, each line written its answer
 * {"id", "ok", "value" | "error"}. A request is a step with an "id", and
 * "page" naming the page it runs on (see pages), or one of the browser's own
 * actions: {"action": "open", "value": URL, "init_script"?, "lang"?} opens a
 * new page (its id is the answer), "pages". testing/browser.py
 * speaks this for the Python tests.
 *
 * STEPS: objects {"action", "selector", "value"}; a missing field is "".
 *   type         focus the element and type the value key by key; without a
 *                selector, type into the element that has the focus
 *   key          press and release a key ("Tab", "Enter", "Escape",
 *                "ArrowDown", ...); "Shift+Tab" holds the keys before "+"
 *   select       choose the option with the index given as value (input and
 *                change events)
 *   click        a real left mouse click in the middle of the element,
 *                scrolled into view
 *   wait_load    wait until the main frame has loaded a new document since
 *                the last step that may navigate (type, key, select, click,
 *                eval, goto); at most "timeout" ms (30000)
 *   goto         load the address given as value and wait for its load event;
 *                an address that cannot be loaded is an error
 *   eval         evaluate the value as a script (the last statement's value,
 *                promises awaited); its result is a value. With "gesture":
 *                true it counts as a gesture of the visitor's (as a click
 *                does: a pop-up it opens is not blocked); without, it does not
 *   wait_for     poll the value as an expression until it is truthy (across
 *                navigations); its value, or null after "timeout" ms (10000)
 *   viewport     set the window's inner size to the value "WIDTHxHEIGHT", in
 *                CSS pixels; "WIDTHxHEIGHT@SCALE" also sets the device pixels
 *                per CSS pixel, as a browser zoomed to SCALE × 100 % has them
 *                (1280 x 800 at 200 %: "640x400@2")
 *   pause        wait the value's number of milliseconds, as a person
 *                reading the page does (with or without the page's scripts)
 *   scripts      "off": the page's next documents run no script, as in a
 *                browser with scripts turned off; "on" again (Chromium only)
 *   errors       the page's uncaught script errors so far, as a value
 *   console      the page's console messages so far ({"type", "text"})
 *   pages        every open page as a value: [{"id", "url", "opener"}]; the
 *                first page is "p1", "opener" the id of the page whose script
 *                or link opened it, or null
 *   wait_popup   wait for a page opened by this page ("timeout" ms, 10000);
 *                its id as a value, or null, once it has an address other
 *                than about:blank
 */

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

let puppeteer;
try {
    puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
    process.stderr.write(`browser_driver: puppeteer-core is not installed (${e.code || e.message}); `
                         + 'scripts/install-deps.sh installs it with npm ci\n');
    process.exit(3);
}

const EXECUTABLES = {chromium: '/usr/bin/chromium', firefox: '/usr/bin/firefox-esr'};
// How long an awaited page or event may take: a loaded machine running tests
// in parallel is slow, a browser that does not answer at all is stuck.
const TIMEOUT = 30000;
const START_TIMEOUT = 120000;

class StepError extends Error {}

function parseOptions(argv) {
    const options = {engine: process.env.SITEKIT_BROWSER || 'chromium', mapHosts: [], allowPopups: false};
    for (let i = 0; i < argv.length; ++i) {
        const arg = argv[i];
        const next = () => {
            if (i + 1 >= argv.length)
                throw new Error(`${arg} needs a value`);
            return argv[++i];
        };
        if (arg === '--engine') options.engine = next();
        else if (arg === '--url') options.url = next();
        else if (arg === '--session') options.session = true;
        else if (arg === '--lang') options.lang = next();
        else if (arg === '--allow-popups') options.allowPopups = true;
        else if (arg === '--site-port') options.sitePort = Number(next());
        else if (arg === '--map-host') options.mapHosts.push(next());
        else throw new Error(`unknown option ${arg}`);
    }
    if (!(options.engine in EXECUTABLES))
        throw new Error(`unknown engine ${options.engine} (chromium or firefox)`);
    if (!options.session && !options.url)
        throw new Error('--url or --session is needed');
    return options;
}

async function launch(options) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `${options.engine}-profile-`));
    const common = {
        executablePath: EXECUTABLES[options.engine],
        headless: true,
        userDataDir: profile,
        timeout: START_TIMEOUT,
        protocolTimeout: START_TIMEOUT,
        // The browser's own messages go to our standard error, never into the
        // JSON on standard output.
        dumpio: false,
        handleSIGINT: false,
        handleSIGTERM: false,
        handleSIGHUP: false,
        defaultViewport: null,
    };
    let browser;
    if (options.engine === 'chromium') {
        const rules = [];
        if (options.sitePort)
            for (const host of options.mapHosts)
                rules.push(`MAP ${host} 127.0.0.1:${options.sitePort}`);
        rules.push('MAP * ~NOTFOUND', 'EXCLUDE 127.0.0.1');
        const args = [
            '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync', '--no-proxy-server',
            `--host-resolver-rules=${rules.join(', ')}`,
        ];
        if (options.lang)
            args.push(`--lang=${options.lang}`, `--accept-lang=${options.lang}`);
        browser = await puppeteer.launch({
            ...common,
            browser: 'chrome',
            args,
            // puppeteer turns the pop-up blocker off by default; a visitor's
            // browser has it on.
            ignoreDefaultArgs: options.allowPopups ? [] : ['--disable-popup-blocking'],
            env: options.lang ? {...process.env, LANGUAGE: options.lang.replace('-', '_')} : process.env,
        });
    } else {
        const prefs = {
            // puppeteer turns the pop-up blocker off by default; a visitor's
            // browser has it on.
            'dom.disable_open_during_load': !options.allowPopups,
            // No pop-up is moved into a tab: a pop-up opened with a size is a
            // window, as the visitor's browser opens it.
            'browser.link.open_newwindow.restriction': 2,
        };
        if (options.sitePort) {
            // Firefox has no host-resolver rules: every address other than
            // 127.0.0.1 goes through the local server as an HTTP proxy, which
            // answers for the mapped hosts and nothing else.
            Object.assign(prefs, {
                'network.proxy.type': 1,
                'network.proxy.http': '127.0.0.1',
                'network.proxy.http_port': options.sitePort,
                'network.proxy.no_proxies_on': '',
                'network.proxy.allow_hijacking_localhost': false,
            });
        }
        if (options.lang)
            prefs['intl.accept_languages'] = options.lang;
        browser = await puppeteer.launch({...common, browser: 'firefox', extraPrefsFirefox: prefs});
    }
    return {browser, profile};
}

// "TypeError: ..." in both engines: Chromium's message leaves the name out.
function errorText(error) {
    if (!(error instanceof Error))
        return String(error);
    const message = String(error.message);
    return error.name && error.name !== 'Error' && !message.startsWith(error.name) ? `${error.name}: ${message}`
                                                                                    : message;
}

// Every page of the browser, each with its id, its opener and what its
// scripts reported.
class Pages {
    constructor(browser, engine) {
        this.browser = browser;
        this.engine = engine;
        this.ids = new Map(); // Page -> id
        this.byId = new Map();
        this.openers = new Map(); // Page -> opener's Page
        this.state = new Map(); // Page -> {errors, console, loads, mark}
        this.count = 0;
    }

    async track(page) {
        if (this.ids.has(page))
            return this.ids.get(page);
        const id = `p${++this.count}`;
        this.ids.set(page, id);
        this.byId.set(id, page);
        const state = {errors: [], console: [], loads: 0, mark: 0};
        this.state.set(page, state);
        page.setDefaultTimeout(TIMEOUT);
        page.setDefaultNavigationTimeout(TIMEOUT);
        page.on('pageerror', error => state.errors.push(errorText(error)));
        page.on('console', message => state.console.push({type: message.type(), text: message.text()}));
        page.on('load', () => ++state.loads);
        page.on('popup', popup => {
            if (popup) {
                this.openers.set(popup, page);
                this.track(popup);
            }
        });
        page.on('close', () => this.state.get(page).closed = true);
        return id;
    }

    page(id) {
        const page = this.byId.get(id);
        if (!page || this.state.get(page).closed)
            throw new StepError(`no open page ${id}`);
        return page;
    }

    async open() {
        // The page the browser starts with is the first one used.
        const blank = this.count === 0 ? (await this.browser.pages()).find(p => p.url() === 'about:blank') : null;
        if (blank && this.engine === 'firefox') {
            // Workaround: headless Firefox never gives the tab it starts with
            // the focus (document.hasFocus() stays false, :focus matches
            // nothing, whatever is activated or focused); a tab opened over
            // WebDriver BiDi has it. That one is used and the first is closed.
            const page = await this.browser.newPage();
            await blank.close();
            return [page, await this.track(page)];
        }
        const page = blank || await this.browser.newPage();
        // Workaround: headless Chromium gives a page the focus only at its
        // first key or click; a visitor's page has it from the start.
        await page.bringToFront();
        return [page, await this.track(page)];
    }

    async list() {
        for (const page of await this.browser.pages())
            await this.track(page);
        const found = [];
        for (const [page, id] of this.ids) {
            if (this.state.get(page).closed || page.isClosed())
                continue;
            const opener = this.openers.get(page);
            found.push({id, url: page.url(), opener: opener ? this.ids.get(opener) : null});
        }
        return found;
    }

    async errors() {
        const all = [];
        for (const state of this.state.values())
            all.push(...state.errors);
        return all;
    }
}

async function sleep(ms) {
    await new Promise(resolve => setTimeout(resolve, ms));
}

async function setLanguage(pages, page, lang) {
    if (pages.engine === 'chromium') {
        const session = await page.createCDPSession();
        await session.send('Network.setUserAgentOverride',
                           {userAgent: await pages.browser.userAgent(), acceptLanguage: lang});
    } else {
        // Workaround: puppeteer has no call for a page's language; its own
        // WebDriver BiDi session sends the standard command.
        const context = page.mainFrame().browsingContext;
        await context.userContext.browser.session.send('emulation.setLocaleOverride',
                                                        {locale: lang, contexts: [context.id]});
        await page.setExtraHTTPHeaders({'Accept-Language': lang});
    }
}

// A value of the WebDriver BiDi protocol as JSON: primitives, arrays and
// plain objects as they are; anything else (a node, a window, a function) as
// null, as the DevTools protocol's returnByValue gives it.
function fromBidi(remote) {
    switch (remote.type) {
    case 'undefined':
    case 'null':
        return null;
    case 'string':
    case 'boolean':
        return remote.value;
    case 'number':
        return typeof remote.value === 'number' ? remote.value : null; // NaN, -0, Infinity
    case 'bigint':
        return Number(remote.value);
    case 'array':
        return (remote.value || []).map(fromBidi);
    case 'object': {
        const object = {};
        for (const [key, value] of remote.value || [])
            object[typeof key === 'string' ? key : String(fromBidi(key))] = fromBidi(value);
        return object;
    }
    default:
        return null;
    }
}

// The value of a script (the last statement's value, promises awaited) in
// the page's main frame. Unlike puppeteer's evaluate, which always counts as
// a gesture of the visitor's, it is one only when asked: a pop-up blocker
// must see a timer's window.open as the timer's.
async function evaluate(pages, page, expression, gesture) {
    if (pages.engine === 'chromium') {
        const state = pages.state.get(page);
        state.cdp ??= await page.createCDPSession();
        const reply = await state.cdp.send('Runtime.evaluate', {
            expression, returnByValue: true, awaitPromise: true, userGesture: gesture,
        });
        if (reply.exceptionDetails) {
            const details = reply.exceptionDetails;
            throw new StepError(`script error: ${details.exception && details.exception.description || details.text}`);
        }
        return reply.result.value === undefined ? null : reply.result.value;
    }
    // Workaround: puppeteer's evaluate has no way to leave the visitor's
    // gesture out; its own WebDriver BiDi realm sends the standard command.
    const result = await page.mainFrame().browsingContext.defaultRealm.evaluate(expression, true, {
        userActivation: gesture, resultOwnership: 'none',
    });
    if (result.type === 'exception')
        throw new StepError(`script error: ${result.exceptionDetails.text}`);
    return fromBidi(result.result);
}

function text(value) {
    return value === undefined || value === null ? '' : String(value);
}

async function require(page, selector) {
    const handle = await page.$(selector);
    if (!handle)
        throw new StepError(`no element matches ${selector}`);
    return handle;
}

// One step on one page; its result, or undefined for a step that gives none.
async function runStep(pages, page, step) {
    const action = text(step.action), selector = text(step.selector), value = text(step.value);
    const state = pages.state.get(page);
    const timeout = step.timeout !== undefined ? Number(step.timeout) : 10000;
    const mayNavigate = () => state.mark = state.loads;
    switch (action) {
    case 'type':
        mayNavigate();
        if (selector)
            await (await require(page, selector)).focus();
        await page.keyboard.type(value);
        return undefined;
    case 'key': {
        mayNavigate();
        // Workaround: puppeteer sends Enter to WebDriver BiDi as the numeric
        // keypad's Enter (code "NumpadEnter"); a visitor's Enter is the main
        // keyboard's, "\uE006" there.
        const keys = value.split('+').map(key => key === 'Enter' && pages.engine === 'firefox' ? '\uE006' : key);
        for (const key of keys.slice(0, -1))
            await page.keyboard.down(key);
        await page.keyboard.press(keys[keys.length - 1]);
        for (const key of keys.slice(0, -1).reverse())
            await page.keyboard.up(key);
        return undefined;
    }
    case 'select':
        mayNavigate();
        await require(page, selector);
        await page.$eval(selector, (e, index) => {
            e.selectedIndex = index;
            e.dispatchEvent(new Event('input', {bubbles: true}));
            e.dispatchEvent(new Event('change', {bubbles: true}));
        }, Number(value));
        return undefined;
    case 'click':
        mayNavigate();
        await (await require(page, selector)).click();
        return undefined;
    case 'wait_load': {
        const deadline = Date.now() + (step.timeout !== undefined ? timeout : TIMEOUT);
        while (state.loads <= state.mark) {
            if (Date.now() > deadline)
                throw new StepError('no new page loaded');
            await sleep(20);
        }
        state.mark = state.loads;
        return undefined;
    }
    case 'goto': {
        mayNavigate();
        try {
            await page.goto(value, {waitUntil: 'load'});
        } catch (e) {
            throw new StepError(`cannot load ${value}: ${e.message}`);
        }
        state.mark = state.loads;
        return undefined;
    }
    case 'eval':
        mayNavigate();
        try {
            return await evaluate(pages, page, value, Boolean(step.gesture));
        } catch (e) {
            throw e instanceof StepError ? e : new StepError(`script error: ${e.message}`);
        }
    case 'wait_for': {
        const deadline = Date.now() + timeout;
        do {
            try {
                const result = await evaluate(pages, page, value, false);
                if (result)
                    return result;
            } catch {
                // A navigation destroyed the context the poll ran in; the
                // next poll runs in the new document.
            }
            await sleep(50);
        } while (Date.now() < deadline);
        return null;
    }
    case 'viewport': {
        const match = /^(\d+)x(\d+)(?:@(\d+(?:\.\d+)?))?$/.exec(value);
        if (!match)
            throw new StepError(`viewport wants WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE, not ${value}`);
        await page.setViewport({
            width: Number(match[1]), height: Number(match[2]), deviceScaleFactor: match[3] ? Number(match[3]) : 1,
        });
        return undefined;
    }
    case 'pause':
        await sleep(Number(value));
        return undefined;
    case 'scripts':
        // Chromium only: Firefox's protocol has no switch for it.
        await page.setJavaScriptEnabled(value !== 'off');
        return undefined;
    case 'errors':
        return [...state.errors];
    case 'console':
        return [...state.console];
    case 'pages':
        return await pages.list();
    case 'wait_popup': {
        const deadline = Date.now() + timeout;
        do {
            const opened = (await pages.list()).find(p => p.opener === pages.ids.get(page) && p.url
                                                        && p.url !== 'about:blank');
            if (opened)
                return opened.id;
            await sleep(50);
        } while (Date.now() < deadline);
        return null;
    }
    default:
        throw new StepError(`unknown action ${JSON.stringify(action)}`);
    }
}

const GIVES_VALUE = new Set(['eval', 'wait_for', 'errors', 'console', 'pages', 'wait_popup']);

async function oneRun(options, steps) {
    const report = {ok: false, error: '', url: '', html: '', values: [], errors: [], console: [], pages: []};
    let started, pages;
    try {
        started = await launch(options);
        pages = new Pages(started.browser, options.engine);
        const [page] = await pages.open();
        await runStep(pages, page, {action: 'goto', value: options.url});
        for (const [index, step] of steps.entries()) {
            report.step = index;
            const value = await runStep(pages, page, step);
            if (GIVES_VALUE.has(step.action))
                report.values.push(value);
        }
        report.url = page.url();
        report.html = await evaluate(pages, page, 'document.documentElement.outerHTML', false);
        report.pages = await pages.list();
        report.ok = true;
        delete report.step;
    } catch (e) {
        const where = report.step === undefined ? '' : `step ${report.step} (${steps[report.step].action}): `;
        report.error = where + (e instanceof StepError ? e.message : String(e && e.stack || e));
        delete report.step;
        process.stderr.write(`browser_driver: values so far: ${JSON.stringify(report.values)}\n`);
    } finally {
        if (pages) {
            report.errors = await pages.errors();
            for (const state of pages.state.values())
                report.console.push(...state.console);
        }
        if (started)
            await close(started);
    }
    return report;
}

async function close({browser, profile}) {
    try {
        await Promise.race([browser.close(), sleep(10000).then(() => { throw new Error('slow close'); })]);
    } catch {
        const child = browser.process();
        if (child)
            child.kill('SIGKILL');
    }
    fs.rmSync(profile, {recursive: true, force: true});
}

async function session(options) {
    const started = await launch(options);
    const pages = new Pages(started.browser, options.engine);
    const answer = object => process.stdout.write(JSON.stringify(object) + '\n');
    answer({id: 0, ok: true, value: {engine: options.engine, version: await started.browser.version()}});
    const lines = readline.createInterface({input: process.stdin});
    // Requests are answered in order, one at a time.
    let queue = Promise.resolve();
    const handle = async request => {
        const id = request.id;
        try {
            let value;
            if (request.action === 'open') {
                const [page, pageId] = await pages.open();
                if (request.lang)
                    await setLanguage(pages, page, request.lang);
                if (request.init_script)
                    await page.evaluateOnNewDocument(request.init_script);
                if (request.value)
                    await runStep(pages, page, {action: 'goto', value: request.value});
                value = pageId;
            } else if (request.action === 'pages') {
                value = await pages.list();
            } else {
                value = await runStep(pages, pages.page(text(request.page)), request);
            }
            answer({id, ok: true, value: value === undefined ? null : value});
        } catch (e) {
            answer({id, ok: false, error: e instanceof StepError ? e.message : String(e && e.message || e)});
        }
    };
    lines.on('line', line => {
        if (!line.trim())
            return;
        queue = queue.then(() => handle(JSON.parse(line)));
    });
    await new Promise(resolve => lines.on('close', resolve));
    await queue;
    await close(started);
}

// All of standard input. Read as a stream: fs.readFileSync(0) fails with
// EAGAIN on a non-blocking pipe (as some parents hand one over) as soon as
// it runs ahead of the writer, which a large step makes likely.
async function readAll(stream) {
    stream.setEncoding('utf8');
    let all = '';
    for await (const chunk of stream)
        all += chunk;
    return all;
}

async function main() {
    let options;
    try {
        options = parseOptions(process.argv.slice(2));
    } catch (e) {
        process.stderr.write(`browser_driver: ${e.message}\n`);
        return 2;
    }
    if (options.session) {
        await session(options);
        return 0;
    }
    const steps = JSON.parse(await readAll(process.stdin) || '[]');
    process.stdout.write(JSON.stringify(await oneRun(options, steps)));
    return 0;
}

process.exitCode = await main();
