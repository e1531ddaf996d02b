#!/usr/bin/env python3
"""Routes of the update service's mock (mock_service.py) for one provider.

usage: mock_fixture.py FOLDER [--provider ID:NAME] [--to DATE] [--suppressed NAME]...
                       CELL/EDITION/UPDATE=FILE | CELL/EDITION/UPDATE=STATUS ...

Writes FOLDER/routes.json and the bodies beside it: the provider list, the
provider's catalogue (catalog.xml zipped, offering every CELL/EDITION/UPDATE
given and suppressing the --suppressed cells; unchanged, 304, when asked
with a date) and one chart zip per version holding FILE under its own name.
A STATUS (a number) in place of FILE makes that chart's request fail with
it. The service's base URL is https://127.0.0.1:<port>/svc. For the shell
tests and the demo; the C++ tests write their routes themselves.
"""
import argparse
import io
import json
import os
import sys
import zipfile

NOAA = "A3E4EC10-F52A-4CF9-8D20-E2D33F06E713:NOAA"
QUERY = "?APIVersion=1.0"


def zipped(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
    return out.getvalue()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--provider", default=NOAA)
    parser.add_argument("--to", default="2025-09-23T14:30:05")
    parser.add_argument("--suppressed", action="append", default=[])
    parser.add_argument("versions", nargs="*")
    args = parser.parse_intermixed_args()
    provider_id, _, name = args.provider.partition(":")

    cells = {}  # name -> [(edition, update, file or status)]
    for item in args.versions:
        version, _, source = item.partition("=")
        try:
            cell, edition, update = version.split("/")
            cells.setdefault(cell, []).append((int(edition), int(update), source))
        except ValueError:
            sys.exit(f"mock_fixture.py: not CELL/EDITION/UPDATE=FILE: {item}")
    for cell in args.suppressed:
        cells.setdefault(cell, [])

    os.makedirs(args.folder, exist_ok=True)
    routes = {}

    def route(path, status, body=None, **extra):
        entry = {"status": status, **extra}
        if body is not None:
            entry["body"] = os.path.join(args.folder, f"body{len(routes)}")
            with open(entry["body"], "wb") as f:
                f.write(body)
        routes[path] = entry

    route("/svc/provider/list" + QUERY, 200,
          (f'<?xml version="1.0"?><ProviderListResponse><Providers><Provider><Id>{provider_id}</Id>'
           f'<Name>{name}</Name><Description>{name} charts</Description></Provider></Providers>'
           '</ProviderListResponse>').encode())
    xml = (f'<?xml version="1.0"?><Catalog Version="3"><Provider><Id>{provider_id}</Id><Name>{name}</Name>'
           f'<Description>{name} charts</Description><Encrypted>false</Encrypted></Provider>'
           f'<Update><From>2025-07-22T00:00:00</From><To>{args.to}</To></Update><Cells>')
    for cell, versions in sorted(cells.items()):
        xml += (f'<Cell><Name>{cell}</Name><Suppressed>{"true" if cell in args.suppressed else "false"}'
                '</Suppressed><Coverages/><Versions>')
        for edition, update, source in versions:
            base = "true" if update == 0 else "false"
            xml += (f'<Version><Edition>{edition}</Edition><UpdateNo>{update}</UpdateNo><IsBase>{base}</IsBase>'
                    '<Size>1</Size><IsWithdrawal>false</IsWithdrawal></Version>')
            path = f"/svc/Data/Download/{provider_id}/{cell}/{edition}/{update}/{1 if update == 0 else 0}{QUERY}"
            if source.isdigit():
                route(path, int(source))
            else:
                with open(source, "rb") as f:
                    route(path, 200, zipped([(os.path.basename(source), f.read())]))
        xml += "</Versions></Cell>"
    xml += "</Cells></Catalog>"
    route(f"/svc/Catalog/Get/{provider_id}{QUERY}", 200, zipped([("catalog.xml", xml.encode())]),
          not_modified_if_since=True)

    with open(os.path.join(args.folder, "routes.json.tmp"), "w") as f:
        json.dump(routes, f)
    os.replace(os.path.join(args.folder, "routes.json.tmp"), os.path.join(args.folder, "routes.json"))


if __name__ == "__main__":
    main()
