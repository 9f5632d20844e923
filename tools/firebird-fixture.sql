/* The test database: the part of the host's schema that the library reads, a few rows, and a scratch
   table for the tests' own writes. tools/firebird.sh runs it with isql-fb in UTF-8 into a WIN1251 database. */

set term ^ ;

/* The host's settings, read through sp_get_defaultvalue. */
create table defaultvalues (
  name varchar(100) not null primary key,
  strvalue varchar(255)
)^

create procedure sp_get_defaultvalue (aname varchar(100), aobject integer)
returns (strvalue varchar(255))
as
begin
  strvalue = null;
  select first 1 d.strvalue from defaultvalues d where d.name = :aname into :strvalue;
  suspend;
end^

create table guests (
  id integer not null primary key,
  fullname varchar(200),
  code varchar(20),
  guesttype integer
)^

create table orders (
  id integer not null primary key,
  extno varchar(40)
)^

create table invoices (
  id integer not null primary key,
  paramstr varchar(2000),
  orderid integer
)^

create table reason_delete (
  id integer not null primary key,
  code varchar(20),
  name varchar(200)
)^

create table d_document (
  id integer not null primary key,
  code varchar(20),
  name varchar(200),
  enabled smallint
)^

create table operations (
  id integer not null primary key,
  name varchar(200),
  ffd_agentkind integer
)^

/* The value of one key of a parameter string ("&KEY=value&..."; keys without regard to case), or def. */
create function getnamedparamdef (params varchar(2000), aname varchar(100), def varchar(2000))
returns varchar(2000)
as
  declare s varchar(2002);
  declare k varchar(104);
  declare p integer;
  declare e integer;
begin
  s = '&' || coalesce(params, '') || '&';
  k = '&' || upper(aname) || '=';
  p = position(k in upper(s));
  if (p = 0) then
    return def;
  p = p + char_length(k);
  e = position('&', s, p);
  return substring(s from p for e - p);
end^

create function strtointdef (s varchar(255), def integer)
returns integer
as
begin
  if (s is null) then
    return def;
  return cast(trim(s) as integer);
  when any do
    return def;
end^

/* The host raises its user errors through this procedure; the text is a parameter string with "msg". */
create exception e_user 'user error'^

create procedure "SYS$EXCEPTION" (msg varchar(1000))
as
begin
  exception e_user msg;
end^

create table test_rows (
  id integer not null primary key,
  txt varchar(200)
)^

set term ; ^

insert into defaultvalues values ('FISCREG_DEBTOR_FISCALCHECK_DOCTYPE', '1');

insert into guests values (1, 'Иванов Иван Иванович', '', 1);
insert into guests values (2, 'A&B', '7701', 2);
insert into guests values (3, 'ООО "Ромашка"', '7702345678', 2);
insert into guests values (4, 'O''Hara''); delete from guests; --', '', 1);

insert into orders values (100, 'EXT-100');
insert into orders values (101, 'Заказ №101');

insert into invoices values (10, '&RECEIPTNUM=15&CHECKNUM=77', 100);
insert into invoices values (11, '&receiptnum=16', null);

insert into reason_delete values (1, 'R1', 'Ошибка кассира');

insert into d_document values (5, '3', 'Агент', 1);
insert into d_document values (6, '4', 'Отключён', 0);

insert into operations values (1, 'Агентская продажа', 5);
insert into operations values (2, 'Отключённый агент', 6);
insert into operations values (3, 'Без агента', null);

commit;
