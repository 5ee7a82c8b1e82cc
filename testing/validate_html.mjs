/**
 * Checks HTML files with html-validate (pinned in the repository's
 * package.json and lock file) and prints what it finds as one JSON list:
 *
 *   node testing/validate_html.mjs FILE... > problems.json
 *   [{"file", "line", "column", "rule", "message"}, ...]
 *
 * The rules are the presets "recommended" (every rule of "standard" and the
 * stylistic ones), "document" (rules for whole documents: a doctype, labels
 * for every field, heading levels) and "a11y". No configuration file of the
 * folders the files lie in is read. Exit status 0 whatever is found; 2 when
 * a file cannot be read.
 */

import { HtmlValidate } from 'html-validate';

const validator = new HtmlValidate({
    root: true,
    extends: ['html-validate:recommended', 'html-validate:document', 'html-validate:a11y'],
});

const problems = [];
for (const file of process.argv.slice(2)) {
    let report;
    try {
        report = await validator.validateFile(file);
    } catch (error) {
        console.error(`${file}: ${error.message}`);
        process.exit(2);
    }
    for (const result of report.results) {
        for (const message of result.messages) {
            problems.push({file, line: message.line, column: message.column, rule: message.ruleId,
                           message: message.message});
        }
    }
}
process.stdout.write(JSON.stringify(problems) + '\n');
