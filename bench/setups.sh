# Records of ten mixed fields, and setups that move them, for the cases that run the program. A case
# reads this after common.sh, and starts the program once to furnish its home before the first setup.

COLUMNS_SQL='Id LONG, Name TEXT(30), Street TEXT(40), City TEXT(20), Zip TEXT(10), Born DATE,
             Balance DOUBLE, Quantity LONG, Code TEXT(4), Note TEXT(40)'

# records FIRST COUNT: as comma-delimited text with a names line.
records() {
  awk -v first="$1" -v count="$2" 'BEGIN {
    split("Boston Newark Portland Denver Seattle Albuquerque Madison", cities)
    print "Id,Name,Street,City,Zip,Born,Balance,Quantity,Code,Note"
    for (n = first; n < first + count; n++) {
      printf "%d,\"Customer, No%d\",%d Elm Road,%s,%05d,%d-%02d-%02d,%d.%02d,%d,c%d,note %d of many\n",
        n, n * 7 % 99991, n % 9973, cities[n % 7 + 1], n * 13 % 100000, 1940 + n % 80, n % 12 + 1,
        n % 28 + 1, n * 31 % 90000, n % 99 + 1, n % 500, n % 97, n % 8999
    }
  }'
}

# setup ID NAME TYPE SOURCE DESTINATION: links the ten fields. A table is a .txt, .xls or .mdb file.
setup() {
  local id=$1 name=$2 type=$3 source=$4 destination=$5 key=
  [ "$type" != U ] || key='[1]'
  sqlite3 "$QUORVEL_HOME/default.mdb" <<SQL
create temp table shape ($COLUMNS_SQL);
create temp view fields as
  select cid + 1 as number, name, iif(type like 'TEXT%', 0 + substr(type, 6), 10) as size,
         case type when 'LONG' then 4 when 'DOUBLE' then 7 when 'DATE' then 8 else 10 end as type
  from pragma_table_info('shape');
insert into qvSetupHeader (setupid, SetupName, TransferType, SourceTable_id)
  values ('$id', '$name', iif('$type' = 'O', 'E', 'I'), '${id}1');
with sides(id, file, destination) as (values ('${id}1', '$source', 0), ('${id}2', '$destination', -1))
insert into qvTables (setupid, table_id, table_alias, destinationtable, real_name, database_name,
                      database_connect, ascii_format, surround_char, firstrowfields)
  select '$id', id, id, destination, iif(file like '%.mdb', 'People', file),
         iif(file like '%.mdb', '$PWD/' || file, '$PWD'),
         case substr(file, -3) when 'txt' then 'EXT;TEXT' when 'xls' then 'EXT;EXCEL' else '' end,
         'Comma Delimited', '"', -1 from sides;
insert into qvSourceDetail (setupid, table_id, field_order, PhysicalOrder, field_name, field_alias,
                            field_type, field_size, include, linkedtable_id, linkedfield_alias)
  select '$id', '${id}1', number, number, '[' || name || ']', name, type, size, -1, '${id}2', name
  from fields;
insert into qvDestnDetail (setupid, table_id, field_order, PhysicalOrder, field_name, field_alias,
                           field_type, field_size, include, Decimal)
  select '$id', '${id}2', number, number, '[' || name || ']', name, type, size, -1, 2 * (type = 7)
  from fields;
insert into qvRelationships (setupid, table_id1, table_id2, UpdateType, field_order1, field_order2,
                             index_tag)
  values ('$id', '${id}1', '${id}2', '$type', '$key', '$key', 'PrimaryKey');
SQL
}

ours() { "$BIN/QUORVL" "[HIDE][RUN($1)][CLOSE]"; }
text_digest() { sed 's/[\r"]//g; s/\(\.[0-9]\),/\10,/' "$1" | md5sum; }
agree() { [ "$1" = "$2" ] || { echo "The results of $3 differ." >&2; exit 1; }; }
