#!/usr/bin/python3
# Writes the spreadsheet fixtures of the transaction import tests: the same sheet as
# .xls (python3-xlwt), .xlsx and .ods (zip + XML by hand) and .csv. Run once with
# Debian's own Python; the files are committed.
import datetime
import zipfile
from xml.sax.saxutils import escape

import xlwt

D = datetime.date
# Row 1 is the heading. Row 2: a text date with a two-digit year, a true date, a
# decimal comma; row 3: a true date, a number, lower case; row 4 fails several
# checks; row 5: a decimal point; row 6 has an empty column A and ends the data;
# row 7 must not be read.
ROWS = [
    ["DATA REG", "DATA VAL", "TIPO", "IMPORTO", "DIVISA", "DESCRIZIONE", "CF", "NOME", "COGNOME"],
    ["31/12/21", D(2021, 12, 31), "01", "-150,5", None, " bonifico in uscita ", None, None, None],
    [D(2022, 1, 15), "15.01.2022", "02", 200, "usd", "prelievo", "rssmra80a01h501u", "mario", "rossi"],
    ["32/13/2022", "01/01/2022", "99", "abc", None, None, None, None, None],
    ["01/02/2022", "01/02/2022", "01", "1234.5", None, "ultima", None, None, None],
    [None, "x", None, None, None, None, None, None, None],
    ["01/03/2022", "01/03/2022", "01", "10", None, "oltre la fine", None, None, None],
]


def xls(path):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Operazioni")
    date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
    for r, row in enumerate(ROWS):
        for c, value in enumerate(row):
            if isinstance(value, D):
                sheet.write(r, c, value, date)
            elif value is not None:
                sheet.write(r, c, value)
    book.add_sheet("Altro").write(0, 0, "secondo foglio")
    book.save(path)


def col(c):
    return "ABCDEFGHI"[c]


def xlsx(path):
    strings = []
    cells_xml = []
    for r, row in enumerate(ROWS, start=1):
        cells = []
        for c, value in enumerate(row):
            ref = f"{col(c)}{r}"
            if value is None:
                continue
            if isinstance(value, D):
                serial = (value - D(1899, 12, 30)).days
                cells.append(f'<c r="{ref}" s="1"><v>{serial}</v></c>')
            elif isinstance(value, (int, float)):
                cells.append(f'<c r="{ref}"><v>{value}</v></c>')
            elif c == 5:  # descriptions as inline strings, the rest shared
                cells.append(f'<c r="{ref}" t="inlineStr"><is><t xml:space="preserve">{escape(value)}</t></is></c>')
            else:
                strings.append(value)
                cells.append(f'<c r="{ref}" t="s"><v>{len(strings) - 1}</v></c>')
        cells_xml.append(f'<row r="{r}">{"".join(cells)}</row>')
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>')
        z.writestr("xl/workbook.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns} {rel}><sheets>'
                   '<sheet name="Operazioni" sheetId="1" r:id="rId7"/><sheet name="Altro" sheetId="2" r:id="rId8"/>'
                   '</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/operazioni.xml"/>'
                   '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
                   '</Relationships>')
        z.writestr("xl/styles.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {ns}><cellXfs count="2">'
                   '<xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>')
        z.writestr("xl/sharedStrings.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><sst {ns}>' +
                   "".join(f"<si><t>{escape(s)}</t></si>" for s in strings) + "</sst>")
        z.writestr("xl/worksheets/operazioni.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><worksheet {ns}><sheetData>' +
                   "".join(cells_xml) + "</sheetData></worksheet>")
        z.writestr("xl/worksheets/sheet1.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><worksheet {ns}><sheetData>'
                   '<row r="1"><c r="A1" t="inlineStr"><is><t>secondo foglio</t></is></c></row></sheetData></worksheet>')


def ods(path):
    rows = []
    for row in ROWS:
        cells = []
        for value in row:
            if value is None:
                cells.append("<table:table-cell/>")
            elif isinstance(value, D):
                cells.append(f'<table:table-cell office:value-type="date" office:date-value="{value.isoformat()}">'
                             f'<text:p>{value.strftime("%d/%m/%Y")}</text:p></table:table-cell>')
            elif isinstance(value, (int, float)):
                cells.append(f'<table:table-cell office:value-type="float" office:value="{value}">'
                             f'<text:p>{value}</text:p></table:table-cell>')
            else:
                cells.append(f'<table:table-cell office:value-type="string"><text:p>{escape(value)}</text:p>'
                             "</table:table-cell>")
        # Trailing empty cells as one repeated cell, as office programs write them.
        while cells and cells[-1] == "<table:table-cell/>":
            cells.pop()
        cells.append('<table:table-cell table:number-columns-repeated="1015"/>')
        rows.append(f"<table:table-row>{''.join(cells)}</table:table-row>")
    rows.append('<table:table-row table:number-rows-repeated="1048570"><table:table-cell '
                'table:number-columns-repeated="1024"/></table:table-row>')
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
               '<office:body><office:spreadsheet>'
               '<table:table table:name="Operazioni"><table:table-column table:number-columns-repeated="9"/>' +
               "".join(rows) + "</table:table>"
               '<table:table table:name="Altro"><table:table-row><table:table-cell office:value-type="string">'
               "<text:p>secondo foglio</text:p></table:table-cell></table:table-row></table:table>"
               "</office:spreadsheet></office:body></office:document-content>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("META-INF/manifest.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                   'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
                   '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                   '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                   "</manifest:manifest>")
        z.writestr("content.xml", content)


def csv(path):
    lines = []
    for row in ROWS:
        cells = []
        for value in row:
            if value is None:
                cells.append("")
            elif isinstance(value, D):
                cells.append(value.strftime("%d/%m/%Y"))
            else:
                text = str(value)
                cells.append('"' + text.replace('"', '""') + '"' if ";" in text or " " in text else text)
        lines.append(";".join(cells))
    # Windows-1252, as spreadsheet programs export it here.
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


xls("operazioni.xls")
xlsx("operazioni.xlsx")
ods("operazioni.ods")
csv("operazioni.csv")
