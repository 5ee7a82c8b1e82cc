// SPDX-License-Identifier: MIT
// Runs a PHP script under one PHP version of the npm registry's @php-wasm
// builds (pinned in package-lock.json), as a web server would for a POST.
//
//   node php_wasm_run.mjs < request.json
//
// request.json: {"version": "7.4", "script": "/host/path/contact.php",
//                "posts": ["name=Ann&email=...", ...], "files": ["/host/key.pem"]}
// The script and each of "files" are copied to the same path in PHP's own
// file system.
// Prints one JSON list, an object per post: {"exitCode", "page" (what the
// visitor gets), "log" (PHP's messages and the script's error_log lines),
// "mails" (each message handed to sendmail, whole)}. Every error is shown and
// logged (E_ALL), as on a host that hides nothing.

import { readFileSync } from 'node:fs';
import { PHP, setPhpIniEntries } from '@php-wasm/universal';
import { loadNodeRuntime } from '@php-wasm/node';
import { createSpawnHandler } from '@php-wasm/util';

const request = JSON.parse(readFileSync(0, 'utf8'));
const php = new PHP(await loadNodeRuntime(request.version, { emscriptenOptions: { processId: 1 } }));
await setPhpIniEntries(php, {
    error_reporting: 'E_ALL',
    display_errors: '1',
    html_errors: '0',
    log_errors: '1',
    sendmail_path: '/usr/sbin/sendmail -t -i',
});

let mails = [];
// The mail program: takes the message from standard input and accepts it.
php.setCommandSpawnHandler(
    'sendmail',
    createSpawnHandler(async (command, processApi) => {
        const chunks = [];
        processApi.on('stdin', (chunk) => chunks.push(typeof chunk === 'string' ? Buffer.from(chunk) : Buffer.from(chunk)));
        await new Promise((resolve) => processApi.childProcess.stdin.on('finish', resolve));
        mails.push(Buffer.concat(chunks).toString('utf8'));
        await new Promise((resolve) => setTimeout(resolve, 1));
        processApi.exit(0);
    })
);

for (const path of [request.script, ...(request.files ?? [])]) {
    php.mkdir(path.substring(0, path.lastIndexOf('/')) || '/');
    php.writeFile(path, readFileSync(path));
}
const answers = [];
for (const body of request.posts) {
    mails = [];
    const response = await php.run({
        scriptPath: request.script,
        method: 'POST',
        body: new TextEncoder().encode(body),
        headers: { 'content-type': 'application/x-www-form-urlencoded' },
        $_SERVER: { REMOTE_ADDR: '127.0.0.1', SERVER_NAME: 'www.example.com' },
    });
    answers.push({ exitCode: response.exitCode, page: response.text, log: response.errors, mails });
}
process.stdout.write(JSON.stringify(answers));
process.exit(0);
