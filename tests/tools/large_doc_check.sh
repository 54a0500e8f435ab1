#!/bin/bash
# Slow check, off by default (cmake -DTAGLOOM_SLOW_TESTS=ON): a 200,000-paragraph document with
# headings, bold and italics, saved as .doc by LibreOffice (over 32 MiB, so its property page
# numbers are stored cut to 16 bits), must read as its .docx does: the same --dump.
# Usage: large_doc_check.sh TAGLOOM [PARAGRAPHS]
set -euo pipefail
tagloom=$1
paragraphs=${2:-200000}
work=$(mktemp -d /tmp/tagloom-large-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 - "$work/large.docx" "$paragraphs" <<'PY'
import sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles %s>'
          '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
          '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>'
          '<w:basedOn w:val="Normal"/><w:rPr><w:b/></w:rPr></w:style>'
          '<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/>'
          '<w:basedOn w:val="Normal"/></w:style></w:styles>') % W
parts = []
for i in range(count):
    if i % 50 == 0:
        parts.append('<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Chapter %d</w:t></w:r></w:p>' % (i // 50))
    elif i % 7 == 0:
        parts.append('<w:p><w:pPr><w:pStyle w:val="Quote"/></w:pPr><w:r><w:t xml:space="preserve">Quoted line %d, </w:t></w:r>'
                     '<w:r><w:rPr><w:i/></w:rPr><w:t>in italics</w:t></w:r></w:p>' % i)
    else:
        parts.append('<w:p><w:r><w:t xml:space="preserve">Paragraph %d holds </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>'
                     '<w:t>bold words</w:t></w:r><w:r><w:t xml:space="preserve"> and some plain text after them, enough of it '
                     'that the document grows past the size where page numbers no longer fit.</w:t></w:r></w:p>' % i)
document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>%s'
            '</w:body></w:document>') % (W, ''.join(parts))
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml',
               '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="xml" ContentType="application/xml"/>'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
               '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
               '</Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="%sofficeDocument" Target="word/document.xml"/></Relationships>' % rel)
    z.writestr('word/_rels/document.xml.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="%sstyles" Target="styles.xml"/></Relationships>' % rel)
    z.writestr('word/styles.xml', styles)
    z.writestr('word/document.xml', document)
PY
soffice --headless --norestore -env:UserInstallation=file://"$work/profile" \
  --convert-to 'doc:MS Word 97' --outdir "$work" "$work/large.docx" >/dev/null 2>&1
# LibreOffice writes its own round trip as the .docx to compare with: the same styles' names.
mkdir "$work/docx"
soffice --headless --norestore -env:UserInstallation=file://"$work/profile" \
  --convert-to 'docx:MS Word 2007 XML' --outdir "$work/docx" "$work/large.doc" >/dev/null 2>&1
ls -l "$work/large.doc" "$work/docx/large.docx"
"$tagloom" --dump "$work/large.doc" >"$work/doc.dump" 2>"$work/doc.err"
"$tagloom" --dump "$work/docx/large.docx" >"$work/docx.dump"
cat "$work/doc.err"
echo "headings: $(grep -c 'style="Heading 1"' "$work/doc.dump" || true)," \
     "bold runs: $(grep -c 'bold' "$work/doc.dump" || true)"
# LibreOffice's .docx numbers its headings by outline where the .doc has no list: the list
# field is left out of the comparison.
sed -E 's/ list=[0-9]+\/[0-9]+//' "$work/doc.dump" >"$work/doc.cmp"
sed -E 's/ list=[0-9]+\/[0-9]+//' "$work/docx.dump" >"$work/docx.cmp"
if ! cmp -s "$work/doc.cmp" "$work/docx.cmp"; then
  echo "the .doc reads otherwise than its .docx:"
  diff "$work/doc.cmp" "$work/docx.cmp" | head -20 || true
  exit 1
fi
echo "same dump for the .doc and the .docx"
